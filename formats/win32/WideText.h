#pragma once

#include <string>
#include <string_view>

namespace bestitem {

// Paths and program texts are UTF-8 inside the program; Windows takes UTF-16.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// A path for the file calls at any length. From MAX_PATH - 12 characters on
// (the limit of a folder's name) it is made full and given the \\?\ prefix
// (\\?\UNC\ for a share), which lifts the limit; shorter paths stay as they
// are, so that names such as NUL keep their meaning.
std::wstring widePath(std::string_view utf8);
std::wstring extendedPath(std::wstring path);
// Whether a name in the path is longer than a file system takes (255 UTF-16
// units): Windows reports such a path as an invalid name or a missing folder.
bool hasOverlongName(std::string_view utf8);

}  // namespace bestitem
