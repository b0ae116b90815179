/*
 * Handles the program's private folders and files. Recovery and settings folders come from the XDG
 * variables, the home folder or TMPDIR; preparePrivateFolder creates a folder and refuses links,
 * other owners and group or world write. replacePrivateFile swaps in a file through a ".new"
 * sibling, readPrivateFile reads an own file up to a limit, ProcessLock holds a flock on a lock
 * file, and AppendFile writes at a size it tracks itself. Most opens use O_NOFOLLOW and compare
 * the owner with the effective user id, so links and other users' files at these paths are
 * refused.
 */
#include "formats/RecoveryFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace bestitem {
namespace {

std::string withoutTrailingSlashes(std::string path) {
    // A lone "/" is kept so the root stays the root: "/a//" gives "/a".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    // Only an absolute HOME is used; otherwise the password entry of the effective user, and ""
    // when neither gives an absolute folder.
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    const passwd* user = ::getpwuid(::geteuid());
    if (user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') {
        return user->pw_dir;
    }
    return {};
}

void syncFolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

namespace {

// $variable/bestitem-tool, or under the home folder when it is unset or
// relative (the XDG rules ignore a relative value).
std::string programFolderIn(const char* variable, const char* underHome) {
    const char* base = std::getenv(variable);
    if (base != nullptr && base[0] == '/') {
        // XDG_STATE_HOME="/s/" gives "/s/bestitem-tool".
        return joinPath(withoutTrailingSlashes(base), "bestitem-tool");
    }
    const std::string home = homeFolder();
    if (home.empty()) {
        return {};
    }
    // With HOME=/home/u and no absolute variable, the recovery folder is
    // /home/u/.local/state/bestitem-tool.
    return joinPath(withoutTrailingSlashes(home), underHome);
}

}  // namespace

std::string defaultRecoveryFolder() {
    return programFolderIn("XDG_STATE_HOME", ".local/state/bestitem-tool");
}

std::string defaultSettingsFolder() {
    return programFolderIn("XDG_CONFIG_HOME", ".config/bestitem-tool");
}

std::string fallbackRecoveryFolder() {
    const char* temporary = std::getenv("TMPDIR");
    const std::string base = temporary != nullptr && temporary[0] == '/'
                                 ? withoutTrailingSlashes(temporary)
                                 : std::string("/tmp");
    // One folder per user id, so users sharing /tmp do not share it: user id 1000 gives
    // /tmp/bestitem-tool-1000.
    return joinPath(base, "bestitem-tool-" + std::to_string(::geteuid()));
}

bool createFolder(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // Makes each prefix that ends before a slash, searching from position 1 so a leading "/" is
    // not an empty prefix: "/a/b" makes "/a" and then "/a/b".
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        // EEXIST is accepted at each level, so existing parts are fine; the stat below then checks
        // that the whole path really is a folder.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (end == std::string::npos) {
            break;
        }
    }
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

FolderCheck preparePrivateFolder(const std::string& path) {
    if (path.empty()) {
        return {FolderProblem::NoLocation, {}};
    }
    const std::string folder = withoutTrailingSlashes(path);
    struct stat status {};
    // lstat, so a link at the path is seen as a link and refused below rather than followed.
    if (::lstat(folder.c_str(), &status) != 0) {
        const std::size_t slash = folder.find_last_of('/');
        if (slash != std::string::npos && slash > 0) {
            // The parent is made on a best-effort basis; if that failed, the mkdir below reports
            // it.
            createFolder(folder.substr(0, slash));
        }
        // EEXIST means something appeared at the path meanwhile; the lstat and checks below decide
        // whether it will do.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            const int error = errno;
            return {FolderProblem::CannotCreate,
                    WriteResult{false, writeFailureOf(error), error, false, false}};
        }
        if (::lstat(folder.c_str(), &status) != 0) {
            const int error = errno;
            return {FolderProblem::CannotCreate,
                    WriteResult{false, writeFailureOf(error), error, false, false}};
        }
    }
    if (S_ISLNK(status.st_mode)) {
        return {FolderProblem::IsALink, {}};
    }
    if (!S_ISDIR(status.st_mode)) {
        return {FolderProblem::NotAFolder, {}};
    }
    // Owned by the effective user and writable by nobody else, so no other user can place or swap
    // files in it.
    if (status.st_uid != ::geteuid()) {
        return {FolderProblem::OtherOwner, {}};
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return {FolderProblem::OthersCanWrite, {}};
    }
    // Even an own folder may lack write or search permission for its owner.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        const int error = errno;
        return {FolderProblem::CannotCreate,
                WriteResult{false, writeFailureOf(error), error, false, false}};
    }
    // An empty result means the folder is ready.
    return {};
}

WriteResult replacePrivateFile(const std::string& path, TextView bytes) {
    const auto failure = [](int error) {
        return WriteResult{false, writeFailureOf(error), error, false, false};
    };
    const std::string temporary = path + ".new";
    ::unlink(temporary.c_str());  // a leftover of a killed run, or something planted
    // O_EXCL with O_NOFOLLOW: if anything reappears at the name after the unlink, the open fails
    // instead of writing through it.
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return failure(errno);
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t got = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // A write of zero bytes is reported as a full disk.
            const int error = got < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temporary.c_str());
            return failure(error);
        }
        written += static_cast<std::size_t>(got);
    }
    // Data reach the disk before the rename, so after a crash the name holds either the old file
    // or the complete new one.
    if (::fdatasync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return failure(error);
    }
    ::close(fd);
    // rename replaces a link at the path itself, never what it points to.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failure(error);
    }
    // Syncing the folder makes the rename durable.
    syncFolderOf(path);
    return WriteResult{true, WriteFailure::None, 0, false, false};
}

PrivateRead readPrivateFile(const std::string& path, std::uint64_t maxBytes, std::string& bytes,
                            std::uint64_t* size) {
    // O_NOFOLLOW refuses a link at the path; O_NONBLOCK keeps a FIFO from blocking the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
        // Only a missing file is Missing; a link (ELOOP) or a permission error is Unreadable.
        return errno == ENOENT ? PrivateRead::Missing : PrivateRead::Unreadable;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        ::close(fd);
        return PrivateRead::Unreadable;
    }
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);
    // The size is reported even when it is over the limit, so the caller can say how large the
    // file is.
    if (size != nullptr) {
        *size = fileSize;
    }
    if (fileSize > maxBytes) {
        ::close(fd);
        return PrivateRead::TooLarge;
    }
    // Reads up to the size fstat gave: a file shortened meanwhile ends at its end and `bytes` is
    // cut to what was read; a file that grew is read only to its old size.
    bytes.resize(static_cast<std::size_t>(fileSize));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ::close(fd);
            return PrivateRead::Unreadable;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes.resize(done);
    return PrivateRead::Read;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    // "a" and "b" give "a/b", "a/" and "b" give "a/b", "" and "b" give "b".
    if (folder.empty() || folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

std::vector<std::string> folderEntryNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        // Names come in readdir's order, unsorted.
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(entries);
    return names;
}

EntryKind entryKind(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        // Any lstat error other than ENOENT counts as NotAFile, not as missing.
        return errno == ENOENT ? EntryKind::Missing : EntryKind::NotAFile;
    }
    if (!S_ISREG(status.st_mode)) {
        return EntryKind::NotAFile;
    }
    // lstat does not follow links, so a link, even to an own file, is NotAFile.
    return status.st_uid == ::geteuid() ? EntryKind::OwnFile : EntryKind::OtherUsersFile;
}

std::int64_t lastWriteTime(const std::string& path) {
    struct stat status {};
    // Seconds since the epoch, or 0 when the path cannot be examined.
    return ::lstat(path.c_str(), &status) == 0 ? static_cast<std::int64_t>(status.st_mtime) : 0;
}

bool renameEntry(const std::string& from, const std::string& to) {
    struct stat status {};
    // Refuses when anything is at `to`, a link included, or when lstat fails for another reason,
    // since rename would replace it.
    if (::lstat(to.c_str(), &status) == 0 || errno != ENOENT) {
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool removeFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

std::uint64_t currentProcessId() {
    return static_cast<std::uint64_t>(::getpid());
}

std::optional<ProcessLock> ProcessLock::tryAcquire(const std::string& path) {
    // The holder before us may remove the file between our open and our lock:
    // a lock on a file that no longer has the name would lock nothing.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // O_NOFOLLOW makes a link at the path fail with ELOOP, which is handled just below.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            // No program of ours holds its lock as a link or a folder: a stale
            // leftover or a planted one, which would block the set for ever.
            struct stat status {};
            const int error = errno;
            // A link is unlinked and a folder removed with rmdir (only when empty), and the next
            // attempt runs; any other failure ends with no lock.
            if ((error == ELOOP || error == EISDIR) && ::lstat(path.c_str(), &status) == 0 &&
                (S_ISLNK(status.st_mode)   ? ::unlink(path.c_str())
                 : S_ISDIR(status.st_mode) ? ::rmdir(path.c_str())
                                           : -1) == 0) {
                continue;
            }
            return std::nullopt;
        }
        // LOCK_NB: when another process holds the lock, the answer is no lock at once instead of a
        // wait.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return std::nullopt;
        }
        struct stat held {};
        struct stat named {};
        // Same device and inode means the locked file is the one the name points at now; otherwise
        // the name was removed or replaced since the open, and up to 8 attempts are made.
        if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            return ProcessLock(path, fd);
        }
        ::close(fd);
    }
    return std::nullopt;
}

void ProcessLock::release() {
    if (handle_ != -1) {
        ::close(static_cast<int>(handle_));
        handle_ = -1;
    }
}

// Unlinks while the lock is still held: a process that opened the old file and then gets the lock
// finds the name gone in its identity check and tries again.
void ProcessLock::removeAndRelease() {
    if (handle_ != -1) {
        ::unlink(path_.c_str());
    }
    release();
}

bool AppendFile::create(const std::string& path) {
    close();
    // O_TRUNC starts the file empty, matching size_ = 0 below.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return failed(errno);
    }
    handle_ = fd;
    size_ = 0;
    // Syncing the folder makes the new entry survive a crash.
    syncFolderOf(path);
    return true;
}

bool AppendFile::append(TextView bytes) {
    if (handle_ == -1) {
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        // Writes at size_ rather than with O_APPEND, so after truncate the next append lands at
        // the new end.
        const ssize_t got = ::pwrite(static_cast<int>(handle_), bytes.data() + written,
                                     bytes.size() - written, static_cast<off_t>(size_ + written));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // A write of zero bytes is reported as ENOSPC.
            return failed(got < 0 ? errno : ENOSPC);
        }
        written += static_cast<std::size_t>(got);
    }
    // size_ grows only when the whole piece is written; bytes of a partly failed append lie past
    // size_ and the next append writes over them.
    size_ += written;
    return true;
}

bool AppendFile::sync() {
    if (handle_ == -1) {
        return false;
    }
    return ::fdatasync(static_cast<int>(handle_)) == 0 || failed(errno);
}

bool AppendFile::truncate(std::uint64_t size) {
    if (handle_ == -1) {
        return false;
    }
    if (::ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) != 0) {
        return failed(errno);
    }
    // After truncate(100), an append of 10 bytes writes offsets 100 to 109.
    size_ = size;
    return true;
}

void AppendFile::close() {
    if (handle_ != -1) {
        ::close(static_cast<int>(handle_));
        handle_ = -1;
        // The size is reset with the handle, so create starts again from 0.
        size_ = 0;
    }
}

}  // namespace bestitem
