#pragma once

#include <string>
#include <string_view>

namespace bestitem {

// Paths and program texts are UTF-8 inside the program; Windows takes UTF-16.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace bestitem
