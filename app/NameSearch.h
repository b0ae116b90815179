#pragma once

#include "app/NameMatcher.h"
#include "items/ItemTable.h"
#include "items/LargeMemory.h"

namespace bestitem {

// The rows whose names match, ascending. A pattern found exactly as it stands is
// looked for in all names at once, sixteen bytes at a time, and the hits mapped
// to their rows; any other pattern is tried name by name.
LargeVector<std::size_t> rowsMatching(const ItemTable& table, const NameMatcher& matcher);

}  // namespace bestitem
