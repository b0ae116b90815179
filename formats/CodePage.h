#pragma once

// The system code page (GBK) and UTF-8, the program's own text form. Item names
// stay GBK bytes everywhere; they are decoded only to be shown, and what a user
// types is encoded only to be compared with them.
//
// Decoding is one decoder for every window and text (list cells, tips,
// notices), read as code page 936 reads GBK: ASCII, 0x80 the euro sign, two-byte
// characters from the operating system's table (iconv, code page 936), the
// user-defined areas as the private use characters Windows gives them. It never
// fails: a byte that starts no character (0xFF, a lead byte at the end or
// before a byte that cannot follow it, a pair that names nothing) shows as
// U+FFFD, and a byte that cannot follow a lead byte is read again on its own.
//
// Error contract: encoding gives nothing for text GBK cannot hold or that is
// not UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace bestitem {

std::string decodeGbk(std::string_view gbk);
// The same characters as UTF-16, for the windows that show that.
std::u16string decodeGbkUtf16(std::string_view gbk);
// What decodeGbkUtf16 gave (characters of the Basic Multilingual Plane) as
// UTF-8: the text decodeGbk gives for the same bytes.
std::string utf8Of(std::u16string_view decoded);
std::optional<std::string> encodeGbk(std::string_view utf8);

// The operating system's reading of GBK characters of two bytes each, all
// outside the user-defined areas: one UTF-16 unit each into `out`; false when
// some pair is no character (then `out` is not to be used).
bool systemGbkPairs(std::string_view pairs, std::u16string& out);

}  // namespace bestitem
