#include "win32/GbkText.h"

#include <windows.h>

#include <algorithm>

namespace bestitem::win32 {
namespace {

constexpr UINT kGbk = 936;

}  // namespace

void decodeGbkInto(std::string_view bytes, wchar_t* out, int capacity) {
    if (capacity <= 0) {
        return;
    }
    const int input = static_cast<int>(std::min<std::size_t>(bytes.size(), 0x7FFFFFFF));
    int written =
        input == 0 ? 0 : ::MultiByteToWideChar(kGbk, 0, bytes.data(), input, out, capacity - 1);
    if (written == 0 && input > 0) {
        // Too long for the buffer: the start of it, as the list shows cut-off texts.
        const std::wstring whole = decodeGbk(bytes);
        written = static_cast<int>(std::min<std::size_t>(whole.size(), capacity - 1));
        std::copy_n(whole.data(), written, out);
    }
    out[written] = L'\0';
}

std::wstring decodeGbk(std::string_view bytes) {
    if (bytes.empty()) {
        return {};
    }
    const int input = static_cast<int>(std::min<std::size_t>(bytes.size(), 0x7FFFFFFF));
    const int size = ::MultiByteToWideChar(kGbk, 0, bytes.data(), input, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(kGbk, 0, bytes.data(), input, text.data(), size);
    return text;
}

}  // namespace bestitem::win32
