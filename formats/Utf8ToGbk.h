#pragma once

// UTF-8 to GBK as Windows writes text into code page 936: each character GBK
// holds becomes its bytes, any other becomes "?". The table is the system's
// own GBK table (decodeGbk), read backwards, built once on first use: two-byte
// characters only, since a single byte above 0x7F would break the byte-pair
// scan that finds ";" and CR LF.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bestitem {

// True when `text` is well-formed UTF-8: no overlong forms, surrogates or code
// points past U+10FFFF, no sequence cut short.
bool isValidUtf8(std::string_view text);

struct Utf8Conversion {
    // A character written as "?": where it stood in the input, where its "?"
    // went, and its UTF-8 bytes (kept here, since in place they are overwritten).
    struct Replacement {
        std::size_t at;
        std::size_t writtenAt;
        std::string character;
        friend bool operator==(const Replacement&, const Replacement&) = default;
    };
    char* end = nullptr;        // of what was written
    bool wellFormed = true;     // false: stopped at the first byte that is no UTF-8
    bool longSequence = false;  // a three- or four-byte sequence was met
    std::vector<Replacement> replacements;
};

// Writes the GBK form of `utf8` at `out`, checking it as it goes. `out` has
// room for utf8.size() bytes (no character grows), one more per LF when
// `lineFeedsToCrLf` writes each LF as CR LF, and 32 to spare.
Utf8Conversion convertUtf8ToGbk(std::string_view utf8, char* out, bool lineFeedsToCrLf = false);

// The same where the text stands: `out` is in the same memory, at utf8.data()
// or before it. On a text that is not well-formed what was converted is lost.
Utf8Conversion convertUtf8ToGbkInPlace(std::string_view utf8, char* out);

}  // namespace bestitem
