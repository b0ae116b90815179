#pragma once

// UTF-8 to GBK as Windows writes text into code page 936: each character GBK
// holds becomes its bytes, any other becomes "?". The table is the system's
// own GBK table (decodeGbk), read backwards, built once on first use: two-byte
// characters only, since a single byte above 0x7F would break the byte-pair
// scan that finds ";" and CR LF.

#include <cstddef>
#include <string_view>

namespace bestitem {

// True when `text` is well-formed UTF-8: no overlong forms, surrogates or code
// points past U+10FFFF, no sequence cut short.
bool isValidUtf8(std::string_view text);

// Writes the GBK form of well-formed UTF-8 `utf8` at `out`, which has room for
// utf8.size() bytes (no character grows); returns the end of what was written.
// `replaced` counts the characters written as "?".
char* convertUtf8ToGbk(std::string_view utf8, char* out, std::size_t& replaced);

}  // namespace bestitem
