#include "formats/FileIdentity.h"

#include <windows.h>

#include "formats/win32/WideText.h"

namespace bestitem {

std::optional<FileIdentity> fileIdentity(const std::string& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    // No access asked: a file another program holds still answers; backup
    // semantics let a folder open too.
    const HANDLE handle = ::CreateFileW(
        widePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = ::GetFileInformationByHandle(handle, &information) != 0;
    ::CloseHandle(handle);
    if (!known) {
        return std::nullopt;
    }
    return FileIdentity{
        information.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

}  // namespace bestitem
