/*
 * Appends one line per call to the file that BESTITEM_TEST_LOG names, reading the variable only on
 * the first call and opening and closing the file each time, so each line is in the file when the
 * call returns.
 */
#include "win32/TestLog.h"

#include <windows.h>

#include "formats/win32/WideText.h"

namespace bestitem::win32 {

void testLog(const std::string& line) {
    // An unset variable, or a path of MAX_PATH characters or more, leaves this empty for the whole
    // run, so nothing is ever logged.
    static const std::wstring path = [] {
        wchar_t buffer[MAX_PATH] = {};
        const DWORD length = ::GetEnvironmentVariableW(L"BESTITEM_TEST_LOG", buffer, MAX_PATH);
        return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
    }();
    if (path.empty()) {
        return;
    }
    const HANDLE file =
        ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    const std::string text = line + "\n";
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
}

}  // namespace bestitem::win32
