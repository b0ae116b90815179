/*
 * Saves text so that a reader of the target sees either the old or the new content. writeTextFile
 * follows links to the real target, writes into a temporary beside it, copies mode and owner,
 * syncs, renames it over the target and syncs the folder. When the folder refuses new files but
 * the file itself is writable, it overwrites the file in place after reserving the space. A signal
 * guard removes the temporary if the process is ended during a save, and removeLeftoverTemporaries
 * deletes temporaries of earlier runs chosen by name, age, owner and first bytes.
 */
#include "formats/FileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace bestitem {

namespace {

// 8 MiB per pwrite, so progress is reported between chunks: a 20 MiB text reports 8, 16 and 20
// MiB.
constexpr std::size_t kChunk = std::size_t{8} << 20;
// mkostemp turns the X's into letters and digits.
constexpr std::string_view kTemporaryPrefix = ".bestitem-";
// mkostemp needs the template to end in exactly these six X's; hasTemporaryName relies on the same
// length.
constexpr std::string_view kTemporaryRandom = "XXXXXX";
// How many leading bytes are handed to the writtenByUs callback.
constexpr std::size_t kHeadBytes = 64;
// Bounds how many links followLinks follows, which also ends a cycle of links.
constexpr int kMaxLinkDepth = 40;

// Only writeInPlace passes true for the last flag, once it has started writing into the target
// itself.
WriteResult failure(int error, bool existed, bool touched = false) {
    return WriteResult{false, writeFailureOf(error), error, existed, touched};
}

// While a temporary file exists, SIGTERM, SIGINT and SIGHUP remove it before the
// program ends, so an interrupted save leaves nothing behind.
class TemporaryFileGuard {
public:
    // A path too long for the static buffer leaves the guard unarmed with no handlers installed,
    // so such a temporary is not removed on a signal.
    explicit TemporaryFileGuard(const std::string& path) {
        if (path.size() >= sizeof(path_)) {
            return;
        }
        // The handler may only touch static data, so the path is copied there; the +1 copies the
        // terminating null.
        std::memcpy(path_, path.c_str(), path.size() + 1);
        struct sigaction action {};
        action.sa_handler = &TemporaryFileGuard::onSignal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            ::sigaction(kSignals[i], &action, &previous_[i]);
        }
        // Armed only after the copy and the handlers are in place, so the handler never unlinks a
        // half-copied path.
        armed_ = 1;
    }
    ~TemporaryFileGuard() {
        if (armed_ == 0) {
            return;
        }
        // Disarming before the old handlers come back means a signal arriving in between unlinks
        // nothing and is passed on.
        armed_ = 0;
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            ::sigaction(kSignals[i], &previous_[i], nullptr);
        }
    }
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

private:
    static constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

    // Removes the temporary, puts back the previous handler for this signal and raises it again;
    // with sa_flags left 0 the signal stays blocked in this handler, so the re-raised one is
    // delivered under the old disposition once the handler returns.
    static void onSignal(int signal) {
        if (armed_ != 0) {
            ::unlink(path_);  // async-signal-safe
            armed_ = 0;
        }
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            if (kSignals[i] == signal) {
                ::sigaction(signal, &previous_[i], nullptr);
            }
        }
        ::raise(signal);
    }

    // Shared by every guard in the process, which is why writeTextFile lets only one save run at a
    // time.
    static inline char path_[PATH_MAX + 1] = {};
    static inline volatile std::sig_atomic_t armed_ = 0;
    static inline struct sigaction previous_[3] = {};
};

// Writes the whole text from offset 0; 0 or the errno of the failing step.
int writeAll(int fd, TextView text, const WriteProgress& progress) {
    std::size_t written = 0;
    while (written < text.size()) {
        const std::size_t want = std::min(kChunk, text.size() - written);
        // Writes at explicit offsets from 0, so the descriptor's file position does not matter and
        // writeInPlace overwrites the existing file from its start.
        const ssize_t got = ::pwrite(fd, text.data() + written, want, static_cast<off_t>(written));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // A write of zero bytes would loop for ever, so it is reported as EIO.
            return got < 0 ? errno : EIO;
        }
        written += static_cast<std::size_t>(got);
        if (progress) {
            progress(written, text.size());
        }
    }
    return 0;
}

// The first error wins; a failing close is reported only when nothing failed before it.
int closeAfter(int fd, int error) {
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

// umask() can only be read by changing it, which other threads would see, so the value is parsed
// from /proc/self/status: "Umask:\t0027" gives 027 in base 8; without that file or line it assumes
// 022.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
    }
    return 022;
}

// "a/b" gives "a", "/b" gives "/", "b" gives ".".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path a chain of symbolic links ends at, whether or not something exists
// there, so that a save replaces the link's destination and keeps the link.
std::string followLinks(std::string path) {
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat status {};
        // A missing path or a non-link ends the chain, so a dangling link yields the path it
        // points to, where a save then creates the file.
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return path;
        }
        std::string destination(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), destination.data(), destination.size());
        // A destination that fills the whole PATH_MAX buffer may be cut off, so the chain stops at
        // the link itself.
        if (length <= 0 || static_cast<std::size_t>(length) >= destination.size()) {
            return path;
        }
        destination.resize(static_cast<std::size_t>(length));
        // A relative destination is taken from the folder holding the link: "/d/l" pointing to "x"
        // gives "/d/x".
        path = destination.front() == '/' ? destination : folderOf(path) + "/" + destination;
    }
    return path;
}

// Syncing the folder makes the rename itself durable; failures are ignored.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Reserves `length` bytes for the file without changing its size or content.
int reserve(int fd, std::size_t length) {
    if (length == 0) {
        return 0;
    }
#ifdef __linux__
    // FALLOC_FL_KEEP_SIZE allocates blocks without changing the file's size, so a save that fails
    // later leaves the old content readable at its old length.
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) == 0) {
        return 0;
    }
    return errno;
#else
    // Without fallocate no room can be promised, so writeInPlace gives up before writing.
    return EOPNOTSUPP;
#endif
}

// The folder refuses new files but the file itself may be written: overwrite it
// in place, but only once the disk has promised room for every byte.
WriteResult writeInPlace(const std::string& target, TextView text, int folderError,
                         const WriteProgress& progress) {
    // O_NONBLOCK keeps the open of a FIFO from waiting; the fstat below then rejects anything that
    // is not a regular file.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // Failures before any byte is written report the folder's error, since that is what
        // stopped the normal save.
        return failure(folderError, true);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return failure(folderError, true);
    }
    const int reserveError = reserve(fd, text.size());
    if (reserveError != 0) {
        ::close(fd);
        // Only a full disk or quota replaces the folder's error; any other reserve error is
        // reported as the folder refusing.
        const bool full = reserveError == ENOSPC || reserveError == EDQUOT;
        return failure(full ? reserveError : folderError, true);
    }
    int error = writeAll(fd, text, progress);
    // Truncating after writing cuts the tail of a longer old file; if writing stops midway, the
    // file holds new bytes followed by old ones.
    if (error == 0 && ::ftruncate(fd, static_cast<off_t>(text.size())) != 0) {
        error = errno;
    }
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    error = closeAfter(fd, error);
    return error == 0 ? WriteResult{true, WriteFailure::None, 0, true, true}
                      : failure(error, true, true);
}

// Only the exact shape mkostemp makes from the template: ".bestitem-" and six letters or digits,
// 16 bytes in all.
bool hasTemporaryName(std::string_view name) {
    return name.size() == kTemporaryPrefix.size() + kTemporaryRandom.size() &&
           name.starts_with(kTemporaryPrefix) &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kTemporaryPrefix.size()),
                       name.end(), [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  (c >= '0' && c <= '9');
                       });
}

// The first bytes of a plain file of this user last changed before `changedBefore`;
// nothing for anything else. A link at the path is not followed.
std::optional<std::string> oldOwnFileHead(const std::string& path, std::time_t changedBefore) {
    // O_NOFOLLOW makes the open fail on a link, so a link under a temporary name is neither read
    // nor deleted.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    std::optional<std::string> head;
    // Only regular files of the effective user last changed before the cutoff, so a newer
    // temporary, such as one another process is still writing, is kept.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
        status.st_mtime < changedBefore) {
        std::string bytes(kHeadBytes, '\0');
        // A file shorter than 64 bytes gives a shorter head; a read error gives nothing.
        const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            head = std::move(bytes);
        }
    }
    ::close(fd);
    return head;
}

}  // namespace

void removeLeftoverTemporaries(
    const std::string& path, std::int64_t minAgeSeconds,
    const std::function<bool(std::string_view firstBytes)>& writtenByUs) {
    if (path.empty() || path.back() == '/') {
        return;
    }
    // Temporaries are made beside the link's destination, so that folder is the one searched.
    const std::string folder = folderOf(followLinks(path));
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr) {
        return;
    }
    // With minAgeSeconds 3600, only files last changed more than an hour ago qualify.
    const std::time_t changedBefore = std::time(nullptr) - static_cast<std::time_t>(minAgeSeconds);
    std::vector<std::string> leftovers;
    // Names are collected and the folder closed before anything is unlinked, so removals never run
    // during the readdir loop.
    while (const dirent* entry = ::readdir(entries)) {
        if (hasTemporaryName(entry->d_name)) {
            // Avoids "//name" when the folder is the root.
            leftovers.push_back((folder == "/" ? "" : folder) + "/" + entry->d_name);
        }
    }
    ::closedir(entries);
    for (const std::string& leftover : leftovers) {
        const std::optional<std::string> head = oldOwnFileHead(leftover, changedBefore);
        // The callback decides from the first bytes whether the file is one of ours; a failing
        // unlink is ignored.
        if (head && writtenByUs(*head)) {
            ::unlink(leftover.c_str());
        }
    }
}

WriteResult writeTextFile(const std::string& path, TextView text, const WriteProgress& progress) {
    // The temporary file's signal guard is one per process: writes from several
    // threads (a save, the recovery copy) take turns.
    static std::mutex oneAtATime;
    const std::lock_guard<std::mutex> turn(oneAtATime);
    if (path.empty()) {
        return failure(ENOENT, false);
    }
    if (path.back() == '/') {
        return failure(EISDIR, false);
    }
    // The save goes to the link's destination, so the link itself stays.
    const std::string target = followLinks(path);
    struct stat existing {};
    const bool existed = ::stat(target.c_str(), &existing) == 0;
    if (existed && S_ISDIR(existing.st_mode)) {
        return failure(EISDIR, false);
    }
    if (existed && !S_ISREG(existing.st_mode)) {
        // A FIFO, device or socket at the path is refused without being opened.
        return WriteResult{false, WriteFailure::NotRegularFile, 0, false, false};
    }
    // A file nobody may write to is kept, though its folder would let it be replaced.
    if (existed && (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return WriteResult{false, WriteFailure::ReadOnlyFile, 0, true, false};
    }

    const std::string folder = folderOf(target);
    std::string temporary = (folder == "/" ? "" : folder) + "/" + std::string(kTemporaryPrefix) +
                            std::string(kTemporaryRandom);
    // mkostemp creates the file exclusively with mode 0600 and replaces the X's; the mode is set
    // below.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        const bool folderRefuses = error == EACCES || error == EPERM;
        // Only a permission error on the folder leads to writing in place, and only for an
        // existing file the real user may write.
        if (folderRefuses && existed && ::access(target.c_str(), W_OK) == 0) {
            return writeInPlace(target, text, error, progress);
        }
        return failure(error, existed);
    }
    // Armed right after creation, so a signal from here to the rename removes the temporary; the
    // destructor disarms it at every return.
    TemporaryFileGuard guard(temporary);

    if (existed) {
        ::fchmod(fd, existing.st_mode & 07777);
        [[maybe_unused]] const int ignored = ::fchown(fd, existing.st_uid, existing.st_gid);
    } else {
        ::fchmod(fd, 0666 & ~currentUmask());
    }
    int error = writeAll(fd, text, progress);
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    error = closeAfter(fd, error);
    // rename swaps the target for the temporary in one step, since both are in the same folder.
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    // On any failure the temporary is removed and the target is left as it was.
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failure(error, existed);
    }
    syncFolder(folder);
    // The last flag is false: the target was replaced by a new file, not written into.
    return WriteResult{true, WriteFailure::None, 0, existed, false};
}

}  // namespace bestitem
