#include "formats/DirectoryEntry.h"

#include <windows.h>

#include "formats/win32/WideText.h"

namespace bestitem {

bool directoryEntryExists(const std::string& path) {
    // FindFirstFileW answers for a drive root such as C:\ too; the test does not.
    if (path.empty() || path.back() == '\\' || path.back() == '/') {
        return false;
    }
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(widePath(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::FindClose(search);
    return true;
}

bool folderTakesNewFiles(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    // Asking is the only sure test: rights come from lists, not attributes.
    std::wstring probe = widen(folder);
    if (probe.back() != L'\\' && probe.back() != L'/') {
        probe += L'\\';
    }
    probe += L".bestitem-probe-" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE file =
        ::CreateFileW(extendedPath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::CloseHandle(file);
    return true;
}

}  // namespace bestitem
