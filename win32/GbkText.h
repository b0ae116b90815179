#pragma once

#include <string>
#include <string_view>

namespace bestitem::win32 {

// GBK bytes as the list shows them (the program's one GBK decoder, as UTF-16);
// for display only, nothing is ever encoded back. Writes at most `capacity` - 1
// characters and a NUL.
void decodeGbkInto(std::string_view bytes, wchar_t* out, int capacity);

}  // namespace bestitem::win32
