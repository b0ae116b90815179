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
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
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

std::string defaultRecoveryFolder() {
    // The XDG rules ignore a relative value.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        return joinPath(withoutTrailingSlashes(state), "bestitem-tool");
    }
    const std::string home = homeFolder();
    if (home.empty()) {
        return {};
    }
    return joinPath(withoutTrailingSlashes(home), ".local/state/bestitem-tool");
}

bool createFolder(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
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

std::string joinPath(const std::string& folder, const std::string& name) {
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
        return errno == ENOENT ? EntryKind::Missing : EntryKind::NotAFile;
    }
    if (!S_ISREG(status.st_mode)) {
        return EntryKind::NotAFile;
    }
    return status.st_uid == ::geteuid() ? EntryKind::OwnFile : EntryKind::OtherUsersFile;
}

bool renameEntry(const std::string& from, const std::string& to) {
    struct stat status {};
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
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            return std::nullopt;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return std::nullopt;
        }
        struct stat held {};
        struct stat named {};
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

void ProcessLock::removeAndRelease() {
    if (handle_ != -1) {
        ::unlink(path_.c_str());
    }
    release();
}

bool AppendFile::create(const std::string& path) {
    close();
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    handle_ = fd;
    size_ = 0;
    syncFolderOf(path);
    return true;
}

bool AppendFile::append(TextView bytes) {
    if (handle_ == -1) {
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t got = ::pwrite(static_cast<int>(handle_), bytes.data() + written,
                                     bytes.size() - written, static_cast<off_t>(size_ + written));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(got);
    }
    size_ += written;
    return true;
}

bool AppendFile::sync() {
    return handle_ != -1 && ::fdatasync(static_cast<int>(handle_)) == 0;
}

bool AppendFile::truncate(std::uint64_t size) {
    if (handle_ == -1 || ::ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) != 0) {
        return false;
    }
    size_ = size;
    return true;
}

void AppendFile::close() {
    if (handle_ != -1) {
        ::close(static_cast<int>(handle_));
        handle_ = -1;
        size_ = 0;
    }
}

}  // namespace bestitem
