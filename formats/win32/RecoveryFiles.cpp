/*
 * Gives the program's per-user folders and the file operations its recovery and settings state
 * needs on Windows. Folder places come from environment variables, and folders are created level
 * by level. Files are replaced whole through a .new temporary, read up to a size limit, listed,
 * renamed and deleted. Files are opened through openPlainFile, which does not follow a link at the
 * path and returns a handle only for a plain file. ProcessLock holds an unshared, delete-on-close
 * file so only one process owns it, and AppendFile keeps its own byte count so each append lands
 * at the recorded end.
 */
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
    // If the value grew between the two calls, the second call returns the needed size rather than
    // a length below size, and the result is then empty.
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

// Must run before any other Windows call can overwrite the last error.
WriteResult failureOfLastError() {
    const auto error = static_cast<int>(::GetLastError());
    return WriteResult{false, writeFailureOf(error), error, false, false};
}

// Opens without following a link at the path; the handle only when it is a
// plain file.
HANDLE openPlainFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                     DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    const HANDLE file = ::CreateFileW(path.c_str(), access, share, nullptr, disposition,
                                      flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return file;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    // A folder, link or device that was opened is closed and reported as access denied, so callers
    // see one failure for anything that is not a plain file.
    if (!::GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
        ::CloseHandle(file);
        ::SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

}  // namespace

namespace {

// %variable%\bestitem-tool, or under the user's profile when it is not set.
std::string programFolderIn(const wchar_t* variable, const wchar_t* underProfile) {
    // Example: LOCALAPPDATA unset and USERPROFILE C:\Users\x give C:\Users\x\AppData\Local as the
    // base.
    std::wstring base = environmentValue(variable);
    if (base.empty()) {
        const std::wstring profile = environmentValue(L"USERPROFILE");
        if (profile.empty()) {
            return {};
        }
        base = profile + underProfile;
    }
    while (base.size() > 3 && isSeparator(base.back())) {
        base.pop_back();
    }
    return joinPath(narrow(base), "bestitem-tool");
}

}  // namespace

std::string defaultRecoveryFolder() {
    return programFolderIn(L"LOCALAPPDATA", L"\\AppData\\Local");
}

std::string defaultSettingsFolder() {
    return programFolderIn(L"APPDATA", L"\\AppData\\Roaming");
}

// Falls back to the system temporary folder. The user name in the folder's name keeps users who
// share that folder apart. A length above MAX_PATH means the buffer was too small, so the path is
// not used.
std::string fallbackRecoveryFolder() {
    wchar_t temporary[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temporary);
    if (length == 0 || length > MAX_PATH) {
        return {};
    }
    std::wstring user = environmentValue(L"USERNAME");
    if (user.empty()) {
        user = L"user";
    }
    return joinPath(narrow(std::wstring(temporary, length)), "bestitem-tool-" + narrow(user));
}

// Creates each missing folder along the path one level at a time. CreateDirectoryW results are
// ignored because a level may already exist; the answer is whether the whole path ends up a
// folder.
bool createFolder(const std::string& path) {
    const std::wstring wide = widePath(path);
    if (wide.empty()) {
        return false;
    }
    // Every prefix up to a separator, past a drive ("C:\") or a share ("\\server\share\").
    std::size_t start = 0;
    // Example: for \\server\share\a\b, start lands on the separator after share, so the first
    // prefix created is \\server\share\a.
    if (wide.size() >= 2 && isSeparator(wide[0]) && isSeparator(wide[1])) {
        start = wide.find_first_of(L"\\/", 2);
        start = start == std::wstring::npos ? wide.size() : wide.find_first_of(L"\\/", start + 1);
    } else if (wide.size() >= 2 && wide[1] == L':') {
        // Example: for C:\a, start 2 is the separator after the drive, so C: alone is never
        // created.
        start = 2;
    }
    for (std::size_t end = start; end != std::wstring::npos && end < wide.size();) {
        end = wide.find_first_of(L"\\/", end + 1);
        const std::wstring part = wide.substr(0, end);
        // An empty prefix, or one ending in a separator because separators were doubled, is
        // skipped.
        if (!part.empty() && !isSeparator(part.back())) {
            ::CreateDirectoryW(part.c_str(), nullptr);
        }
    }
    return isFolder(wide);
}

// Windows keeps these folders per user: only links and files are refused.
FolderCheck preparePrivateFolder(const std::string& path) {
    // Creates the folder when nothing is there, then refuses a link, even one leading to a folder,
    // and anything that is not a folder. An empty FolderCheck means the folder is ready.
    if (path.empty()) {
        return {FolderProblem::NoLocation, {}};
    }
    const std::wstring wide = widePath(path);
    // Any failed lookup leads to creation; the second lookup catches what creation could not fix.
    if (::GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES && !createFolder(path)) {
        return {FolderProblem::CannotCreate, failureOfLastError()};
    }
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return {FolderProblem::CannotCreate, failureOfLastError()};
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return {FolderProblem::IsALink, {}};
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return {FolderProblem::NotAFolder, {}};
    }
    return {};
}

// A stale .new from an earlier run is deleted first, because CREATE_NEW refuses an existing name.
WriteResult replacePrivateFile(const std::string& path, TextView bytes) {
    const std::wstring target = widePath(path);
    const std::wstring temporary = widePath(path + ".new");
    ::DeleteFileW(temporary.c_str());
    const HANDLE file = openPlainFile(temporary, GENERIC_WRITE, 0, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE) {
        return failureOfLastError();
    }
    std::size_t written = 0;
    bool ok = true;
    while (ok && written < bytes.size()) {
        const std::size_t left = bytes.size() - written;
        const auto want = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
        DWORD got = 0;
        // A zero-byte write counts as failure so the loop cannot spin.
        ok = ::WriteFile(file, bytes.data() + written, want, &got, nullptr) && got > 0;
        written += got;
    }
    ok = ok && ::FlushFileBuffers(file);
    // The error is captured before CloseHandle can change the last error.
    const WriteResult failure = ok ? WriteResult{} : failureOfLastError();
    ::CloseHandle(file);
    // Moving replaces a link at the path itself, never its target.
    if (!ok || !::MoveFileExW(temporary.c_str(), target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // If writing failed, the saved error is kept; otherwise the move's error is reported.
        const WriteResult result = ok ? failureOfLastError() : failure;
        ::DeleteFileW(temporary.c_str());
        return result;
    }
    return WriteResult{true, WriteFailure::None, 0, false, false};
}

// The size is reported through size, when given, even for a file that is too large. The file is
// shared for every access, so it may change during the read; the result is what arrived before the
// file ended, which may be less than the size seen.
PrivateRead readPrivateFile(const std::string& path, std::uint64_t maxBytes, std::string& bytes,
                            std::uint64_t* size) {
    const HANDLE file =
        openPlainFile(widePath(path), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Only a missing file or folder counts as Missing. Other failures, including the refusal
        // openPlainFile gives for links, folders and devices, are Unreadable.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? PrivateRead::Missing
                   : PrivateRead::Unreadable;
    }
    LARGE_INTEGER fileSize{};
    if (!::GetFileSizeEx(file, &fileSize)) {
        ::CloseHandle(file);
        return PrivateRead::Unreadable;
    }
    if (size != nullptr) {
        *size = static_cast<std::uint64_t>(fileSize.QuadPart);
    }
    if (static_cast<std::uint64_t>(fileSize.QuadPart) > maxBytes) {
        ::CloseHandle(file);
        return PrivateRead::TooLarge;
    }
    bytes.resize(static_cast<std::size_t>(fileSize.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t left = bytes.size() - done;
        const auto want = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
        DWORD got = 0;
        if (!::ReadFile(file, bytes.data() + done, want, &got, nullptr)) {
            ::CloseHandle(file);
            return PrivateRead::Unreadable;
        }
        // A zero-byte read means the file ended early; the bytes are then cut to what arrived.
        if (got == 0) {
            break;
        }
        done += got;
    }
    ::CloseHandle(file);
    bytes.resize(done);
    return PrivateRead::Read;
}

// Example: folder C:\data and name x give C:\data\x. An empty folder, or one already ending in a
// separator, is joined directly.
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/') {
        return folder + name;
    }
    return folder + "\\" + name;
}

// Lists every entry name except . and ..; a missing or unreadable folder gives an empty list.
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
        // Any lookup failure other than a missing path is treated as not a file.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? EntryKind::Missing
                                                                              : EntryKind::NotAFile;
    }
    if ((attributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return EntryKind::NotAFile;
    }
    return EntryKind::OwnFile;
}

// Converts FILETIME ticks (100 ns units since 1601) to whole Unix seconds, or 0 when the path
// cannot be read. Example: 116 444 736 000 000 000 ticks are 11 644 473 600 seconds, which becomes
// 0.
std::int64_t lastWriteTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(widePath(path).c_str(), GetFileExInfoStandard, &data)) {
        return 0;
    }
    const std::uint64_t ticks = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                data.ftLastWriteTime.dwLowDateTime;
    constexpr std::uint64_t kTicksPerSecond = 10'000'000;
    constexpr std::uint64_t kSecondsFrom1601To1970 = 11'644'473'600;
    return static_cast<std::int64_t>(ticks / kTicksPerSecond) -
           static_cast<std::int64_t>(kSecondsFrom1601To1970);
}

// No replace flag is passed, so the rename fails when the destination already exists.
bool renameEntry(const std::string& from, const std::string& to) {
    return ::MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), 0) != 0;
}

bool removeFile(const std::string& path) {
    return ::DeleteFileW(widePath(path).c_str()) != 0;
}

std::uint64_t currentProcessId() {
    return ::GetCurrentProcessId();
}

// OPEN_ALWAYS takes over a file left behind, as long as no handle still holds it.
std::optional<ProcessLock> ProcessLock::tryAcquire(const std::string& path) {
    // Opened without sharing, the file refuses every other opener while held;
    // the system closes the handle, and so deletes the file, when the process ends.
    const HANDLE file = openPlainFile(widePath(path), GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    return ProcessLock(path, reinterpret_cast<std::intptr_t>(file));
}

// Closing twice is harmless, because the handle is reset to kNoHandle.
void ProcessLock::release() {
    if (handle_ != kNoHandle) {
        ::CloseHandle(handleOf(handle_));
        handle_ = kNoHandle;
    }
}

void ProcessLock::removeAndRelease() {
    release();  // the handle deletes the file as it closes
}

// Any handle already held is closed first. CREATE_ALWAYS empties the file, so size_ counts from
// zero.
bool AppendFile::create(const std::string& path) {
    close();
    // A link at the name goes, not what it leads to.
    const std::wstring wide = widePath(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    // Both removals are tried because the link may be a file link or a folder link; the one that
    // does not fit fails and is ignored.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        ::DeleteFileW(wide.c_str());
        ::RemoveDirectoryW(wide.c_str());
    }
    const HANDLE file =
        openPlainFile(wide, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) {
        return failed(static_cast<int>(::GetLastError()));
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    size_ = 0;
    return true;
}

// The pointer is set to size_ before writing, so after truncate the next bytes follow the kept
// part. size_ grows only when every byte went out, so after a partial write the next append writes
// over those bytes.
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
        if (!::WriteFile(handleOf(handle_), bytes.data() + written, want, &got, nullptr)) {
            return failed(static_cast<int>(::GetLastError()));
        }
        if (got == 0) {
            // A zero-byte write is taken as a full disk.
            return failed(ERROR_DISK_FULL);
        }
        written += got;
    }
    size_ += written;
    return true;
}

bool AppendFile::sync() {
    if (handle_ == kNoHandle) {
        return false;
    }
    // failed runs only when the flush fails.
    return ::FlushFileBuffers(handleOf(handle_)) || failed(static_cast<int>(::GetLastError()));
}

// Cuts the file at size and makes that the end for the next append; a size beyond the current end
// extends the file.
bool AppendFile::truncate(std::uint64_t size) {
    if (handle_ == kNoHandle) {
        return false;
    }
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(handleOf(handle_), at, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(handleOf(handle_))) {
        return failed(static_cast<int>(::GetLastError()));
    }
    size_ = size;
    return true;
}

// size_ is reset with the handle, so a later create starts at zero.
void AppendFile::close() {
    if (handle_ != kNoHandle) {
        ::CloseHandle(handleOf(handle_));
        handle_ = kNoHandle;
        size_ = 0;
    }
}

}  // namespace bestitem
