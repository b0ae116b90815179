#include "formats/win32/WideText.h"

#include <windows.h>

namespace bestitem {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    // With a null buffer and a size of 0, the call returns the number of UTF-16 units needed. The
    // explicit input length means no terminating NUL is counted or written.
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          size);
    return wide;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) {
        return {};
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), utf8.data(),
                          size, nullptr, nullptr);
    return utf8;
}

std::wstring widePath(std::string_view utf8) {
    return extendedPath(widen(utf8));
}

std::wstring extendedPath(std::wstring path) {
    const auto isSeparator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    const auto prefixed = [&](const std::wstring& p) {
        // Either slash kind counts as a separator, so "//?/C:/x" is taken as already prefixed and
        // returned unchanged.
        return p.size() >= 4 && isSeparator(p[0]) && isSeparator(p[1]) &&
               (p[2] == L'?' || p[2] == L'.') && isSeparator(p[3]);
    };
    // MAX_PATH is 260, so paths shorter than 248 units pass through untouched.
    if (path.size() < MAX_PATH - 12 || prefixed(path)) {
        return path;
    }
    // The prefix turns off the parsing of "/", "." and "..": done here first.
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return path;
    }
    std::wstring full(size, L'\0');
    // The first call's size counts the terminating NUL. The second call returns the length without
    // it, so the resize drops that NUL.
    full.resize(::GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
    if (prefixed(full)) {
        return full;
    }
    if (full.size() > 2 && isSeparator(full[0]) && isSeparator(full[1])) {
        // A share path such as \\server\share\f becomes \\?\UNC\server\share\f: the two leading
        // separators are replaced.
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    // A drive path such as C:\x becomes \\?\C:\x. Any other form is returned full but unprefixed.
    if (full.size() > 2 && full[1] == L':') {
        return L"\\\\?\\" + full;
    }
    return full;
}

bool hasOverlongName(std::string_view utf8) {
    constexpr std::size_t kMaxName = 255;
    std::size_t length = 0;
    for (const wchar_t unit : widen(utf8)) {
        // A separator resets the count, so each component is measured alone. A 256-unit name
        // reaches 256 and returns true.
        length = unit == L'\\' || unit == L'/' ? 0 : length + 1;
        if (length > kMaxName) {
            return true;
        }
    }
    return false;
}

}  // namespace bestitem
