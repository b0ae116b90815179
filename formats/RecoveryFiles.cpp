/*
 * Moving and destroying ProcessLock and AppendFile. A move takes the other object's handle and
 * leaves kNoHandle in its place, so the moved-from object owns nothing and AppendFile::isOpen()
 * reports false for it. Move assignment first lets go of whatever this object holds.
 */
#include "formats/RecoveryFiles.h"

#include <utility>

// How the handles live and move; opening, writing and letting go are the
// platform's (posix/, win32/).
namespace bestitem {

ProcessLock::ProcessLock(ProcessLock&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, kNoHandle)) {}

ProcessLock& ProcessLock::operator=(ProcessLock&& other) noexcept {
    // The self check keeps release() from letting go of the very handle this assignment is about
    // to take over.
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, kNoHandle);
    }
    return *this;
}

ProcessLock::~ProcessLock() {
    release();
}

AppendFile::AppendFile(AppendFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)),
      size_(std::exchange(other.size_, 0)),
      lastFailure_(other.lastFailure_) {}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
    if (this != &other) {
        // Closes the file this object holds before it takes the other's handle, size and last
        // failure.
        close();
        handle_ = std::exchange(other.handle_, kNoHandle);
        size_ = std::exchange(other.size_, 0);
        lastFailure_ = other.lastFailure_;
    }
    return *this;
}

AppendFile::~AppendFile() {
    close();
}

// Records why the call failed, for lastFailure(), and returns false so a caller can end with
// return failed(code).
bool AppendFile::failed(int platformCode) {
    lastFailure_ = WriteResult{false, writeFailureOf(platformCode), platformCode, true, true};
    return false;
}

}  // namespace bestitem
