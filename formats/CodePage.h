#pragma once

// The system code page (GBK) and UTF-8, the program's own text form. Item names
// stay GBK bytes everywhere; they are decoded only to be shown, and what a user
// types is encoded only to be compared with them. The tables are the operating
// system's own (iconv, code page 936).
//
// Error contract: decoding never fails (bytes that are no GBK character show as
// U+FFFD); encoding gives nothing for text GBK cannot hold or that is not UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace bestitem {

std::string decodeGbk(std::string_view gbk);
std::optional<std::string> encodeGbk(std::string_view utf8);

}  // namespace bestitem
