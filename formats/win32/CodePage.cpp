#include "formats/CodePage.h"

#include <windows.h>

#include "formats/win32/WideText.h"

namespace bestitem {
namespace {

constexpr UINT kGbk = 936;

}  // namespace

std::string decodeGbk(std::string_view gbk) {
    if (gbk.empty()) {
        return {};
    }
    const int input = static_cast<int>(gbk.size());
    const int size = ::MultiByteToWideChar(kGbk, 0, gbk.data(), input, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(kGbk, 0, gbk.data(), input, wide.data(), size);
    return narrow(wide);
}

std::optional<std::string> encodeGbk(std::string_view utf8) {
    if (utf8.empty()) {
        return std::string();
    }
    const int input = static_cast<int>(utf8.size());
    const int wideSize =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), input, nullptr, 0);
    if (wideSize == 0) {
        return std::nullopt;  // not UTF-8
    }
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), input, wide.data(), wideSize);
    BOOL lossy = FALSE;
    const int size = ::WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), wideSize,
                                           nullptr, 0, nullptr, &lossy);
    if (size == 0 || lossy) {
        return std::nullopt;
    }
    std::string gbk(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), wideSize, gbk.data(), size,
                          nullptr, &lossy);
    return gbk;
}

}  // namespace bestitem
