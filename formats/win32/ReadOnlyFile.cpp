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
}

ReadOnlyFile::~ReadOnlyFile() {
    if (open_) {
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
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
