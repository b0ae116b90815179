#pragma once

#include <string>
#include <string_view>

namespace bestitem {

// Appends bytes to the end of a file, creating it; false when that fails. For
// logs that several writers share: each call is one write at the end.
bool appendToFile(const std::string& path, std::string_view bytes);

}  // namespace bestitem
