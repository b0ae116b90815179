#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "formats/FileBytes.h"

namespace bestitem {

ReadOnlyFile::ReadOnlyFile(const std::string& path) {
    if (path.empty()) {
        problem_ = {ReadFailure::NotFound, ENOENT};
        return;
    }
    // O_NONBLOCK: opening a FIFO without a writer must not wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        problem_ = {readFailureOf(errno), errno};
        return;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        problem_ = {S_ISDIR(status.st_mode) ? ReadFailure::Folder : ReadFailure::NotRegularFile, 0};
        ::close(fd);
        return;
    }
    handle_ = fd;
    size_ = static_cast<std::uint64_t>(status.st_size);
    open_ = true;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (open_) {
        ::close(static_cast<int>(handle_));
    }
}

// Reading in pieces is as quick here, and a file shortened meanwhile by another
// program stays a short read rather than a fault.
std::span<const char> ReadOnlyFile::mapped(std::uint64_t) {
    return {};
}

std::int64_t ReadOnlyFile::read(char* buffer, std::size_t bytes) {
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(handle_), buffer, bytes);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            problem_ = {readFailureOf(errno), errno};
        }
        return got;
    }
}

}  // namespace bestitem
