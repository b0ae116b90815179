#include "formats/RecoveryFiles.h"

#include <windows.h>

#include <utility>

#include "formats/win32/WideText.h"

namespace bestitem {
namespace {

std::wstring environmentValue(const wchar_t* name) {
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) {
        return {};
    }
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
    value.resize(length < size ? length : 0);
    return value;
}

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

HANDLE handleOf(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

std::string defaultRecoveryFolder() {
    std::wstring base = environmentValue(L"LOCALAPPDATA");
    if (base.empty()) {
        const std::wstring profile = environmentValue(L"USERPROFILE");
        if (profile.empty()) {
            return {};
        }
        base = profile + L"\\AppData\\Local";
    }
    while (base.size() > 3 && isSeparator(base.back())) {
        base.pop_back();
    }
    return joinPath(narrow(base), "bestitem-tool");
}

bool createFolder(const std::string& path) {
    const std::wstring wide = widePath(path);
    if (wide.empty()) {
        return false;
    }
    // Every prefix up to a separator, past a drive ("C:\") or a share ("\\server\share\").
    std::size_t start = 0;
    if (wide.size() >= 2 && isSeparator(wide[0]) && isSeparator(wide[1])) {
        start = wide.find_first_of(L"\\/", 2);
        start = start == std::wstring::npos ? wide.size() : wide.find_first_of(L"\\/", start + 1);
    } else if (wide.size() >= 2 && wide[1] == L':') {
        start = 2;
    }
    for (std::size_t end = start; end != std::wstring::npos && end < wide.size();) {
        end = wide.find_first_of(L"\\/", end + 1);
        const std::wstring part = wide.substr(0, end);
        if (!part.empty() && !isSeparator(part.back())) {
            ::CreateDirectoryW(part.c_str(), nullptr);
        }
    }
    return isFolder(wide);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/') {
        return folder + name;
    }
    return folder + "\\" + name;
}

std::vector<std::string> folderEntryNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(widePath(joinPath(folder, "*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(narrow(name));
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

EntryKind entryKind(const std::string& path) {
    // Windows keeps the state folder per user: no owner is compared here.
    const DWORD attributes = ::GetFileAttributesW(widePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? EntryKind::Missing
                                                                              : EntryKind::NotAFile;
    }
    if ((attributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return EntryKind::NotAFile;
    }
    return EntryKind::OwnFile;
}

bool renameEntry(const std::string& from, const std::string& to) {
    return ::MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), 0) != 0;
}

bool removeFile(const std::string& path) {
    return ::DeleteFileW(widePath(path).c_str()) != 0;
}

std::uint64_t currentProcessId() {
    return ::GetCurrentProcessId();
}

std::optional<ProcessLock> ProcessLock::tryAcquire(const std::string& path) {
    // Opened without sharing, the file refuses every other opener while held;
    // the system closes the handle, and so deletes the file, when the process ends.
    const HANDLE file =
        ::CreateFileW(widePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    return ProcessLock(path, reinterpret_cast<std::intptr_t>(file));
}

void ProcessLock::release() {
    if (handle_ != kNoHandle) {
        ::CloseHandle(handleOf(handle_));
        handle_ = kNoHandle;
    }
}

void ProcessLock::removeAndRelease() {
    release();  // the handle deletes the file as it closes
}

bool AppendFile::create(const std::string& path) {
    close();
    const HANDLE file =
        ::CreateFileW(widePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    size_ = 0;
    return true;
}

bool AppendFile::append(TextView bytes) {
    if (handle_ == kNoHandle) {
        return false;
    }
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size_);
    if (!::SetFilePointerEx(handleOf(handle_), at, nullptr, FILE_BEGIN)) {
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::size_t left = bytes.size() - written;
        const auto want = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
        DWORD got = 0;
        if (!::WriteFile(handleOf(handle_), bytes.data() + written, want, &got, nullptr) ||
            got == 0) {
            return false;
        }
        written += got;
    }
    size_ += written;
    return true;
}

bool AppendFile::sync() {
    return handle_ != kNoHandle && ::FlushFileBuffers(handleOf(handle_));
}

bool AppendFile::truncate(std::uint64_t size) {
    if (handle_ == kNoHandle) {
        return false;
    }
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(handleOf(handle_), at, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(handleOf(handle_))) {
        return false;
    }
    size_ = size;
    return true;
}

void AppendFile::close() {
    if (handle_ != kNoHandle) {
        ::CloseHandle(handleOf(handle_));
        handle_ = kNoHandle;
        size_ = 0;
    }
}

}  // namespace bestitem
