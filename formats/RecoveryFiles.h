#pragma once

// The file operations of the recovery copy that differ between systems; one
// implementation per platform. Paths are UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/FileWriter.h"
#include "formats/TextBytes.h"

namespace bestitem {

// The user's state folder for recovery copies: $XDG_STATE_HOME/bestitem-tool
// (~/.local/state/bestitem-tool when unset or relative) on posix systems,
// %LOCALAPPDATA%\bestitem-tool on Windows. Empty when the environment names no
// home at all. Not created here.
std::string defaultRecoveryFolder();

// The user's settings folder: $XDG_CONFIG_HOME/bestitem-tool (~/.config/
// bestitem-tool when unset or relative) on posix systems, %APPDATA%\bestitem-tool
// on Windows. Empty when the environment names no home at all. Not created here.
std::string defaultSettingsFolder();

// Where copies go when the usual folder cannot take them: a folder of this
// user's own in the system's temporary folder, named with the user's id.
std::string fallbackRecoveryFolder();

// Creates the folder and any missing parents, private to the user where the
// system has owners. True when it is a folder afterwards.
bool createFolder(const std::string& path);

// Why a folder cannot hold recovery files.
enum class FolderProblem {
    None,
    NoLocation,      // the environment names no home
    NotAFolder,      // a file or something else is at its path
    IsALink,         // a link, which could lead anywhere
    OtherOwner,      // another user owns it
    OthersCanWrite,  // other users may write in it
    CannotCreate,    // see `failure`
};
struct FolderCheck {
    FolderProblem problem = FolderProblem::None;
    WriteResult failure;  // for CannotCreate
};

// Creates the folder when missing (mode 0700), then trusts it only when it is
// a real folder, not a link, of this user and not writable by others.
FolderCheck preparePrivateFolder(const std::string& path);

// Makes `bytes` the whole content of the file, atomically and durably: written
// to a new file beside it (mode 0600) and moved over it. A link at the path is
// replaced, never followed.
WriteResult replacePrivateFile(const std::string& path, TextView bytes);

enum class PrivateRead { Read, Missing, Unreadable, TooLarge };
// Reads a file of this user's own, not following a link at the path; a file
// larger than `maxBytes` is not read (`size` tells its size).
PrivateRead readPrivateFile(const std::string& path, std::uint64_t maxBytes, std::string& bytes,
                            std::uint64_t* size = nullptr);

std::string joinPath(const std::string& folder, const std::string& name);

// The names in a folder, "." and ".." left out; empty when it cannot be read.
std::vector<std::string> folderEntryNames(const std::string& folder);

enum class EntryKind {
    Missing,
    OwnFile,         // a regular file of this user
    OtherUsersFile,  // a regular file another user owns
    NotAFile,        // a folder, a link, a device or anything else
};
EntryKind entryKind(const std::string& path);

// When the entry was last written, in seconds since 1970-01-01 00:00 UTC; a
// link's own time, not its target's; 0 when it is missing.
std::int64_t lastWriteTime(const std::string& path);

// Moves an entry to a name where nothing is yet; false when something is.
bool renameEntry(const std::string& from, const std::string& to);
bool removeFile(const std::string& path);

std::uint64_t currentProcessId();

// A lock on a file name that holds while this object lives, and that the
// system lets go when the process ends however it ends.
class ProcessLock {
public:
    // Creates the file when missing; nothing when another process (or another
    // lock of this one) holds it, or the file cannot be made.
    static std::optional<ProcessLock> tryAcquire(const std::string& path);

    ProcessLock(ProcessLock&& other) noexcept;
    ProcessLock& operator=(ProcessLock&& other) noexcept;
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;
    ~ProcessLock();

    // Removes the lock file while still holding it, then lets go.
    void removeAndRelease();

private:
    ProcessLock(std::string path, std::intptr_t handle) : path_(std::move(path)), handle_(handle) {}
    void release();

    static constexpr std::intptr_t kNoHandle = -1;
    std::string path_;
    std::intptr_t handle_ = kNoHandle;
};

// A file written at its end only, each write placed right behind the bytes
// written before, so a failed write can be cut off again.
class AppendFile {
public:
    AppendFile() = default;
    AppendFile(AppendFile&& other) noexcept;
    AppendFile& operator=(AppendFile&& other) noexcept;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    ~AppendFile();

    // Creates the file empty, replacing what was there, and makes its name
    // durable in the folder.
    bool create(const std::string& path);
    bool isOpen() const { return handle_ != kNoHandle; }
    // On failure the file may hold part of the bytes; size() does not count them.
    bool append(TextView bytes);
    // Until the bytes written are on the disk.
    bool sync();
    bool truncate(std::uint64_t size);
    std::uint64_t size() const { return size_; }
    void close();
    // Why the last call that returned false failed.
    const WriteResult& lastFailure() const { return lastFailure_; }

private:
    bool failed(int platformCode);

    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t handle_ = kNoHandle;
    std::uint64_t size_ = 0;
    WriteResult lastFailure_;
};

}  // namespace bestitem
