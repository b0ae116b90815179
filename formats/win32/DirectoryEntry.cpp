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
    const HANDLE search = ::FindFirstFileW(widen(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::FindClose(search);
    return true;
}

}  // namespace bestitem
