#include "win32/GbkText.h"

#include <algorithm>

#include "formats/CodePage.h"

namespace bestitem::win32 {

void decodeGbkInto(std::string_view bytes, wchar_t* out, int capacity) {
    if (capacity <= 0) {
        return;
    }
    const std::u16string text = decodeGbkUtf16(bytes);
    // Too long for the buffer: the start of it, as the list shows cut-off texts.
    const std::size_t written = std::min<std::size_t>(text.size(), capacity - 1);
    std::copy_n(text.data(), written, out);
    out[written] = L'\0';
}

}  // namespace bestitem::win32
