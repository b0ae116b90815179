/*
 * Writes a text file so that readers see either the old content or all of the new one. The text
 * goes into a uniquely named temporary in the target's folder, is flushed, and is then moved over
 * the target. When the folder refuses new files but the existing file is writable, writeInPlace
 * overwrites that file after reserving disk space for the text. Every outcome is a WriteResult
 * holding the Windows error, whether the target existed and whether it was touched.
 * removeLeftoverTemporaries deletes older temporaries of this naming form once a callback accepts
 * their first bytes.
 */
#include "formats/FileWriter.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "formats/win32/WideText.h"

namespace bestitem {

namespace {

// 4 MiB per WriteFile call, so progress is reported between chunks and each count fits a DWORD.
constexpr std::size_t kChunk = std::size_t{4} << 20;
// ".bestitem-" and eight hexadecimal digits, then ".tmp".
constexpr wchar_t kTemporaryForm[] = L"\\.bestitem-%08lx.tmp";
constexpr std::wstring_view kTemporaryPrefix = L".bestitem-";
constexpr std::wstring_view kTemporarySuffix = L".tmp";
constexpr std::size_t kTemporaryDigits = 8;
// How many leading bytes oldFileHead hands to the writtenByUs callback.
constexpr DWORD kHeadBytes = 64;

// Maps a Windows error code to a failed WriteResult; existed and touched pass straight through.
WriteResult failure(DWORD error, bool existed, bool touched = false) {
    return WriteResult{false, writeFailureOf(static_cast<int>(error)), static_cast<int>(error),
                       existed, touched};
}

// Owns one file handle and closes it on destruction. close() can be called early to learn whether
// closing succeeded; later calls then do nothing.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    bool close() {
        // An already invalid handle counts as closed.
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
        // Example: 10 MiB of text goes as 4, 4 and 2 MiB.
        const auto want = static_cast<DWORD>(std::min(kChunk, text.size() - written));
        DWORD got = 0;
        if (!::WriteFile(file, text.data() + written, want, &got, nullptr)) {
            return ::GetLastError();
        }
        if (got == 0) {
            // A successful write of zero bytes would loop forever, so it becomes a write fault.
            return ERROR_WRITE_FAULT;
        }
        written += got;
        if (progress) {
            progress(written, text.size());
        }
    }
    // Flushing here makes the data reach the disk before the caller renames the file or reports
    // success.
    return ::FlushFileBuffers(file) ? 0 : ::GetLastError();
}

// Resolves a relative path against the current folder; if that fails, the path is kept as given.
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
    // Only DELETE access is asked for: a sharing or lock violation means some open handle denies
    // deletion, which is what blocks replacing the file.
    return !probe.valid() && (::GetLastError() == ERROR_SHARING_VIOLATION ||
                              ::GetLastError() == ERROR_LOCK_VIOLATION);
}

// Something that is not a file on a disk (NUL, COM1, a pipe) answers to this name.
bool namesADevice(const std::wstring& path) {
    Handle probe(::CreateFileW(path.c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // A path that cannot be opened at all is not treated as a device.
    return probe.valid() && ::GetFileType(probe.get()) != FILE_TYPE_DISK;
}

// The folder refuses new files but the file itself may be written: overwrite it
// in place, but only once the disk has promised room for every byte.
WriteResult writeInPlace(const std::wstring& target, TextView text, DWORD folderError,
                         const WriteProgress& progress) {
    Handle file(::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Failures before any byte changes report the folder's error, which is why the temporary could
    // not be made, and leave touched false.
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
    // Example: old file 10 000 bytes, text 4 000 bytes: 10 000 is reserved. When room is short,
    // the reservation fails with a disk-full error before any old content is overwritten.
    if (!::SetFileInformationByHandle(file.get(), FileAllocationInfo, &allocation,
                                      sizeof(allocation))) {
        const DWORD error = ::GetLastError();
        const bool full = writeFailureOf(static_cast<int>(error)) == WriteFailure::DiskFull;
        // Only a disk-full error replaces the folder's error; any other refusal of the reservation
        // still reports why the folder was refused.
        return failure(full ? error : folderError, true);
    }
    DWORD error = writeAll(file.get(), text, progress);
    // The write leaves the file pointer at the text's end; SetEndOfFile cuts any longer old
    // content there.
    if (error == 0 && !::SetEndOfFile(file.get())) {
        error = ::GetLastError();
    }
    // A failed close counts unless an earlier error is already being reported.
    if (!file.close() && error == 0) {
        error = ::GetLastError();
    }
    return error == 0 ? WriteResult{true, WriteFailure::None, 0, true, true}
                      : failure(error, true, true);
}

std::wstring folderOf(const std::wstring& fullPath) {
    const std::size_t separator = fullPath.find_last_of(L"\\/");
    // A path with no separator yields the current folder.
    return separator == std::wstring::npos ? L"." : fullPath.substr(0, separator);
}

// Accepts only names of exactly the form kTemporaryForm produces: prefix, eight lowercase hex
// digits, then suffix. Uppercase digits or other lengths are rejected.
bool hasTemporaryName(std::wstring_view name) {
    if (name.size() != kTemporaryPrefix.size() + kTemporaryDigits + kTemporarySuffix.size() ||
        !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) {
        return false;
    }
    const std::wstring_view digits = name.substr(kTemporaryPrefix.size(), kTemporaryDigits);
    return std::all_of(digits.begin(), digits.end(), [](wchar_t c) {
        return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f');
    });
}

// Joins the two halves of a FILETIME into one count of 100-nanosecond ticks.
std::uint64_t ticksOf(const FILETIME& time) {
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// The first bytes of a plain file last changed before `changedBefore` (in
// FILETIME ticks); nothing for anything else. A reparse point is not followed.
std::optional<std::string> oldFileHead(const std::wstring& path, std::uint64_t changedBefore) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, which the attribute test below then
    // rejects.
    Handle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    // A device, a folder, a link, or a file written at or after the cutoff yields nothing and is
    // left alone.
    if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file.get(), &information) ||
        (information.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        ticksOf(information.ftLastWriteTime) >= changedBefore) {
        return std::nullopt;
    }
    std::string bytes(kHeadBytes, '\0');
    DWORD got = 0;
    if (!::ReadFile(file.get(), bytes.data(), kHeadBytes, &got, nullptr)) {
        return std::nullopt;
    }
    // A file shorter than kHeadBytes yields only what was read, so an empty file yields an empty
    // string.
    bytes.resize(got);
    return bytes;
}

}  // namespace

// Deletes temporaries that unfinished writes left in the folder of path. A file goes only when its
// name matches the temporary form, it is older than minAgeSeconds and writtenByUs accepts its
// first bytes. Names are collected first and checked only after the search handle is closed.
void removeLeftoverTemporaries(
    const std::string& path, std::int64_t minAgeSeconds,
    const std::function<bool(std::string_view firstBytes)>& writtenByUs) {
    // Uses the same path checks as writeTextFile, so the folder searched is the one its
    // temporaries go to.
    if (path.empty() || hasOverlongName(path) || path.back() == '\\' || path.back() == '/') {
        return;
    }
    const std::wstring folder = folderOf(extendedPath(fullPathOf(widen(path))));
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    constexpr std::uint64_t kTicksPerSecond = 10'000'000;
    // Example: minAgeSeconds 3600 moves the cutoff back 36 000 000 000 ticks from now.
    const std::uint64_t changedBefore =
        ticksOf(now) - static_cast<std::uint64_t>(minAgeSeconds) * kTicksPerSecond;
    std::vector<std::wstring> leftovers;
    WIN32_FIND_DATAW found{};
    // The wildcard only narrows the listing; hasTemporaryName then checks the exact form.
    const HANDLE search = ::FindFirstFileW((folder + L"\\.bestitem-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if (hasTemporaryName(found.cFileName)) {
            leftovers.push_back(folder + L"\\" + found.cFileName);
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    for (const std::wstring& leftover : leftovers) {
        const std::optional<std::string> head = oldFileHead(leftover, changedBefore);
        if (head && writtenByUs(*head)) {
            ::DeleteFileW(leftover.c_str());
        }
    }
}

// An empty or overlong path, a trailing separator, a folder, a device name or a read-only file
// each return before anything on disk is touched.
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
    // A read-only target is reported with existed true and nothing written.
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return WriteResult{false, WriteFailure::ReadOnlyFile, 0, true, false};
    }

    const std::wstring folder = folderOf(target);
    std::wstring temporary;
    HANDLE created = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    // Up to 100 names are tried. Each comes from the tick count mixed with the process id, plus
    // the attempt number, so a retry after a clash gets a different number. Only a name-exists
    // error retries; any other error stops the loop.
    for (DWORD attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
        // Forty wide characters hold the separator, prefix, eight digits, suffix and terminator.
        wchar_t name[40];
        ::swprintf(name, 40, kTemporaryForm,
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
        // Access denied when creating the temporary means the folder refuses new files; an
        // existing target may still be overwritten in place.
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
    // The temporary is already closed here. MOVEFILE_WRITE_THROUGH returns only once the rename is
    // on disk.
    if (error == 0 && !::MoveFileExW(temporary.c_str(), target.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = ::GetLastError();
    }
    // On any failure the temporary is removed and the target is left as it was.
    if (error != 0) {
        ::DeleteFileW(temporary.c_str());
        WriteResult failed = failure(error, exists);
        // Access denied on the move becomes InUse when another program's open handle blocks
        // deleting the target.
        if (exists && error == ERROR_ACCESS_DENIED && heldByAnother(target)) {
            failed.failure = WriteFailure::InUse;
        }
        return failed;
    }
    // Replacing never touches the old file's content, so touched stays false; only writeInPlace
    // reports true.
    return WriteResult{true, WriteFailure::None, 0, exists, false};
}

}  // namespace bestitem
