/*
 * Converts between GBK (Windows code page 936) and UTF-16 or UTF-8 through the Windows conversion
 * calls. Each conversion runs in two passes: a call with no buffer learns the output length, then
 * a second call fills a buffer of exactly that length. Input that does not decode, or text GBK
 * cannot hold, makes either function report failure instead of substituting characters.
 */
#include "formats/CodePage.h"

#include <windows.h>

namespace bestitem {
namespace {

constexpr UINT kGbk = 936;

}  // namespace

bool systemGbkPairs(std::string_view pairs, std::u16string& out) {
    out.clear();
    if (pairs.empty()) {
        return true;
    }
    const int input = static_cast<int>(pairs.size());
    const int size =
        ::MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, pairs.data(), input, nullptr, 0);
    if (size == 0) {
        return false;
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, pairs.data(), input, wide.data(), size);
    // Each wchar_t becomes one char16_t; on Windows both are UTF-16 units, so surrogate pairs pass
    // through unchanged.
    out.assign(wide.begin(), wide.end());
    return true;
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
    // lossy is set when some character has no GBK form and the default character would stand in;
    // with best-fit mapping off, no lookalike is used either, so one such character fails the
    // whole conversion.
    if (size == 0 || lossy) {
        return std::nullopt;
    }
    std::string gbk(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), wideSize, gbk.data(), size,
                          nullptr, &lossy);
    return gbk;
}

}  // namespace bestitem
