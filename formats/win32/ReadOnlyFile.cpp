#include <windows.h>

#include <algorithm>

#include "formats/FileBytes.h"
#include "formats/win32/WideText.h"

namespace bestitem {

ReadOnlyFile::ReadOnlyFile(const std::string& path) {
    if (path.empty()) {
        problem_ = {ReadFailure::NotFound, ERROR_PATH_NOT_FOUND};
        return;
    }
    if (hasOverlongName(path)) {
        problem_ = {ReadFailure::NameTooLong, ERROR_FILENAME_EXCED_RANGE};
        return;
    }
    const std::wstring wide = widePath(path);
    // Shared with other readers only: a file another program is writing reads as nothing.
    const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        const bool folder =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        problem_ = {folder ? ReadFailure::Folder : readFailureOf(static_cast<int>(error)),
                    static_cast<int>(error)};
        return;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    LARGE_INTEGER size{};
    if (::GetFileType(file) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        !::GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        problem_ = {(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                        ? ReadFailure::Folder
                        : ReadFailure::NotRegularFile,
                    0};
        ::CloseHandle(file);
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    size_ = static_cast<std::uint64_t>(size.QuadPart);
    open_ = true;
    path_ = path;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (view_ != nullptr) {
        ::UnmapViewOfFile(view_);
    }
    if (locked_ > 0) {
        ::UnlockFile(reinterpret_cast<HANDLE>(handle_), 0, 0, static_cast<DWORD>(locked_),
                     static_cast<DWORD>(locked_ >> 32));
    }
    if (open_) {
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
}

// Reading a file in pieces costs a call and a copy by the system per piece, and
// the copy into fresh memory is slow under Wine; copying from a mapping is not.
std::span<const char> ReadOnlyFile::mapped(std::uint64_t bytes) {
    if (!open_ || view_ != nullptr || bytes == 0 || bytes > size_ ||
        bytes > static_cast<std::uint64_t>(SIZE_MAX)) {
        return {};
    }
    // A fault in a mapping's page cannot be told as a read error can: only
    // files on fixed drives, which do not go away during a load, are mapped.
    const std::wstring wide = widePath(path_);
    std::wstring volume(wide.size() + 2, L'\0');
    if (!::GetVolumePathNameW(wide.c_str(), volume.data(), static_cast<DWORD>(volume.size())) ||
        ::GetDriveTypeW(volume.c_str()) != DRIVE_FIXED) {
        return {};
    }
    // Shared: refused while another program has some of the bytes locked,
    // which read() reports; while held, no other program locks them to write.
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    const auto low = static_cast<DWORD>(bytes);
    const auto high = static_cast<DWORD>(bytes >> 32);
    OVERLAPPED from{};
    if (!::LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, low, high, &from)) {
        return {};
    }
    locked_ = bytes;
    const HANDLE mapping = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, high, low, nullptr);
    if (mapping == nullptr) {
        return {};
    }
    view_ = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(bytes));
    ::CloseHandle(mapping);  // the view keeps what it needs
    if (view_ == nullptr) {
        return {};
    }
    return {static_cast<const char*>(view_), static_cast<std::size_t>(bytes)};
}

std::int64_t ReadOnlyFile::read(char* buffer, std::size_t bytes) {
    DWORD got = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes, 1u << 30));
    if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, want, &got, nullptr)) {
        const DWORD error = ::GetLastError();
        problem_ = {readFailureOf(static_cast<int>(error)), static_cast<int>(error)};
        return -1;
    }
    return got;
}

}  // namespace bestitem
