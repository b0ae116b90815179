#pragma once

#include <string_view>

#include "formats/LocalDate.h"
#include "formats/TextBytes.h"
#include "items/ItemTable.h"

namespace bestitem {

// "Version=" and the date as plain numbers without separators or leading zeros:
// 5 January 2020 gives "Version=202015".
TextBytes versionLine(LocalDate date);

// The version line, then for every row "\r\n", the name, "=" and four flags
// joined by "," (1 for a non-empty mark cell); no line break after the last row.
TextBytes buildBestItemText(const ItemTable& table, LocalDate date);

// Whether these first bytes of a file are how buildBestItemText starts: the
// version line, whole or cut short after its digits.
bool startsLikeBestItemText(std::string_view firstBytes);

}  // namespace bestitem
