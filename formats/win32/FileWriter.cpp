#include "formats/FileWriter.h"

#include <windows.h>

#include <algorithm>

#include "formats/win32/WideText.h"

namespace bestitem {

WriteFailure writeFailureOf(int platformCode) {
    const auto error = static_cast<DWORD>(platformCode);
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_BAD_NETPATH:
        case ERROR_INVALID_DRIVE:
            return WriteFailure::NoSuchFolder;
        case ERROR_FILENAME_EXCED_RANGE:
            return WriteFailure::NameTooLong;
        case ERROR_ACCESS_DENIED:
            return WriteFailure::NoPermission;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return WriteFailure::DiskFull;
        case ERROR_WRITE_PROTECT:
            return WriteFailure::ReadOnlyDisk;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return WriteFailure::InUse;
        default:
            return WriteFailure::Other;
    }
}
namespace {

constexpr std::size_t kChunk = std::size_t{4} << 20;

WriteResult failure(DWORD error, bool existed, bool touched = false) {
    return WriteResult{false, writeFailureOf(static_cast<int>(error)), static_cast<int>(error),
                       existed, touched};
}

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    bool close() {
        const bool closed = !valid() || ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

// Writes the whole text from the file's start and flushes it; 0 or the error.
DWORD writeAll(HANDLE file, TextView text, const WriteProgress& progress) {
    std::size_t written = 0;
    while (written < text.size()) {
        const auto want = static_cast<DWORD>(std::min(kChunk, text.size() - written));
        DWORD got = 0;
        if (!::WriteFile(file, text.data() + written, want, &got, nullptr)) {
            return ::GetLastError();
        }
        if (got == 0) {
            return ERROR_WRITE_FAULT;
        }
        written += got;
        if (progress) {
            progress(written, text.size());
        }
    }
    return ::FlushFileBuffers(file) ? 0 : ::GetLastError();
}

std::wstring fullPathOf(const std::wstring& path) {
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return path;
    }
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    full.resize(length);
    return full;
}

// Another program has the file open and does not let it be replaced.
bool heldByAnother(const std::wstring& path) {
    Handle probe(::CreateFileW(path.c_str(), DELETE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return !probe.valid() && (::GetLastError() == ERROR_SHARING_VIOLATION ||
                              ::GetLastError() == ERROR_LOCK_VIOLATION);
}

// Something that is not a file on a disk (NUL, COM1, a pipe) answers to this name.
bool namesADevice(const std::wstring& path) {
    Handle probe(::CreateFileW(path.c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return probe.valid() && ::GetFileType(probe.get()) != FILE_TYPE_DISK;
}

// The folder refuses new files but the file itself may be written: overwrite it
// in place, but only once the disk has promised room for every byte.
WriteResult writeInPlace(const std::wstring& target, TextView text, DWORD folderError,
                         const WriteProgress& progress) {
    Handle file(::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return failure(folderError, true);
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) {
        return failure(folderError, true);
    }
    // Never below the current size: a smaller allocation would cut the old file.
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart =
        std::max<LONGLONG>(size.QuadPart, static_cast<LONGLONG>(text.size()));
    if (!::SetFileInformationByHandle(file.get(), FileAllocationInfo, &allocation,
                                      sizeof(allocation))) {
        const DWORD error = ::GetLastError();
        const bool full = writeFailureOf(static_cast<int>(error)) == WriteFailure::DiskFull;
        return failure(full ? error : folderError, true);
    }
    DWORD error = writeAll(file.get(), text, progress);
    if (error == 0 && !::SetEndOfFile(file.get())) {
        error = ::GetLastError();
    }
    if (!file.close() && error == 0) {
        error = ::GetLastError();
    }
    return error == 0 ? WriteResult{true, WriteFailure::None, 0, true, true}
                      : failure(error, true, true);
}

}  // namespace

WriteResult writeTextFile(const std::string& path, TextView text, const WriteProgress& progress) {
    if (path.empty()) {
        return failure(ERROR_PATH_NOT_FOUND, false);
    }
    if (hasOverlongName(path)) {
        return failure(ERROR_FILENAME_EXCED_RANGE, false);
    }
    if (path.back() == '\\' || path.back() == '/') {
        return WriteResult{false, WriteFailure::TargetIsFolder, 0, false, false};
    }
    const std::wstring target = extendedPath(fullPathOf(widen(path)));
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return WriteResult{false, WriteFailure::TargetIsFolder, 0, false, false};
    }
    if (namesADevice(target)) {
        return WriteResult{false, WriteFailure::NotRegularFile, 0, false, false};
    }
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return WriteResult{false, WriteFailure::ReadOnlyFile, 0, true, false};
    }

    const std::size_t separator = target.find_last_of(L"\\/");
    const std::wstring folder =
        separator == std::wstring::npos ? L"." : target.substr(0, separator);
    std::wstring temporary;
    HANDLE created = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    for (DWORD attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
        wchar_t name[40];
        ::swprintf(name, 40, L"\\.bestitem-%08lx.tmp",
                   static_cast<unsigned long>(::GetTickCount() ^ (::GetCurrentProcessId() << 16)) +
                       attempt);
        temporary = extendedPath(folder + name);
        created = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        error = created == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
        if (error != 0 && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    if (created == INVALID_HANDLE_VALUE) {
        if (error == ERROR_ACCESS_DENIED && exists && (attributes & FILE_ATTRIBUTE_READONLY) == 0) {
            return writeInPlace(target, text, error, progress);
        }
        return failure(error, exists);
    }
    Handle file(created);
    error = writeAll(file.get(), text, progress);
    if (!file.close() && error == 0) {
        error = ::GetLastError();
    }
    if (error == 0 && !::MoveFileExW(temporary.c_str(), target.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = ::GetLastError();
    }
    if (error != 0) {
        ::DeleteFileW(temporary.c_str());
        WriteResult failed = failure(error, exists);
        if (exists && error == ERROR_ACCESS_DENIED && heldByAnother(target)) {
            failed.failure = WriteFailure::InUse;
        }
        return failed;
    }
    return WriteResult{true, WriteFailure::None, 0, exists, false};
}

}  // namespace bestitem
