#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "items/LargeMemory.h"

namespace bestitem {

enum class ReadOutcome {
    Read,         // the bytes up to the first NUL (readWhole), possibly none
    Unreadable,   // missing, not a regular file, no access, a read error: no bytes
    OutOfMemory,  // the file does not fit into memory: no bytes
    Stopped,      // the progress callback asked to stop: no bytes
};

// Why a file could not be read.
enum class ReadFailure {
    None,
    NotFound,
    NameTooLong,  // a name in the path is longer than the file system takes
    Folder,
    NotRegularFile,  // a device, FIFO or socket: never read, since it may never end
    NoPermission,
    InUse,  // another program has it open for writing (Windows)
    Other,
};
// What an errno (posix) or GetLastError() (Windows) value means for a read.
ReadFailure readFailureOf(int platformCode);

struct ReadProblem {
    ReadFailure failure = ReadFailure::None;
    int platformCode = 0;  // errno or GetLastError() of the step that failed
};

// Bytes done so far and the file's size; returning false stops the read.
using ReadProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// The content of a file, read once into memory that this object owns.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes();

    // Reads a regular file in chunks and stops at its first NUL: the bytes after
    // it are never read or held. Opening never blocks; a FIFO, socket, device or
    // folder reads as nothing at once. On Windows a file that another program has
    // open for writing reads as nothing too.
    static FileBytes readWhole(const std::string& path, ReadOutcome* outcome = nullptr,
                               const ReadProgress& progress = {}, ReadProblem* problem = nullptr);
    // As readWhole, but every byte, NULs too: for files whose NULs are an error
    // to report rather than an end.
    static FileBytes readIncludingNuls(const std::string& path, ReadOutcome* outcome = nullptr,
                                       const ReadProgress& progress = {},
                                       ReadProblem* problem = nullptr);

    std::span<const char> bytes() const { return {data_, size_}; }
    // For a conversion where the text stands.
    std::span<char> writableBytes() { return {data_, size_}; }
    std::size_t size() const { return size_; }
    // Hands the memory over, the bytes at its start; this object is left empty.
    LargeBlock takeMemory();

private:
    static FileBytes read(const std::string& path, ReadOutcome* outcome,
                          const ReadProgress& progress, ReadProblem* problem, bool stopAtNul);
    void release();

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// A regular file opened for reading only; one implementation per platform.
class ReadOnlyFile {
public:
    // Not open unless the path names a readable regular file.
    explicit ReadOnlyFile(const std::string& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool isOpen() const { return open_; }
    // Why it is not open, or why the last read failed.
    const ReadProblem& problem() const { return problem_; }
    std::uint64_t size() const { return size_; }
    // Bytes read, 0 at the end of the file, -1 on an error.
    std::int64_t read(char* buffer, std::size_t bytes);
    // The file's first `bytes` bytes as memory while this object lives, where
    // the platform copies them out of a mapping faster than it reads them;
    // empty otherwise, or when some of them are locked or cannot be mapped:
    // read() them then.
    std::span<const char> mapped(std::uint64_t bytes);

private:
    std::intptr_t handle_ = -1;
    bool open_ = false;
    std::uint64_t size_ = 0;
    ReadProblem problem_;
    std::string path_;
    const void* view_ = nullptr;
    std::uint64_t locked_ = 0;  // bytes from the start under a shared lock
};

}  // namespace bestitem
