/*
 * Appends bytes to a file, creating it when absent, in one WriteFile call. With FILE_APPEND_DATA
 * access every write lands at the file's current end, even while other writers share the file.
 */
#include <windows.h>

#include "formats/FileAppend.h"
#include "formats/win32/WideText.h"

namespace bestitem {

bool appendToFile(const std::string& path, std::string_view bytes) {
    const HANDLE file =
        ::CreateFileW(widePath(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok =
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    // The handle is closed even when the write failed; success needs both.
    return ::CloseHandle(file) && ok;
}

}  // namespace bestitem
