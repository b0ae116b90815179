/*
 * Reads an environment variable by its UTF-8 name and returns its value as UTF-8, empty when the
 * variable is unset or empty.
 */
#include <windows.h>

#include "formats/Environment.h"
#include "formats/win32/WideText.h"

namespace bestitem {

std::string environmentVariable(const char* name) {
    const std::wstring wideName = widen(name);
    const DWORD size = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0) {
        return {};
    }
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    // The first call counted the terminating null; the second returns the length without it.
    value.resize(length);
    return narrow(value);
}

}  // namespace bestitem
