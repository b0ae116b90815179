#pragma once

#include "app/NameMatcher.h"
#include "formats/VectorPath.h"
#include "items/ItemTable.h"
#include "items/LargeMemory.h"

namespace bestitem {

// The rows whose names match, ascending. A pattern found exactly as it stands is
// looked for in all names at once, a vector register's width of bytes at a time
// (activeVectorPath()), and the hits mapped to their rows; any other pattern is
// tried name by name.
LargeVector<std::size_t> rowsMatching(const ItemTable& table, const NameMatcher& matcher);

// rowsMatching on a given vector path (usableVectorPath(path)), for tests and
// fuzzing.
LargeVector<std::size_t> rowsMatchingOn(VectorPath path, const ItemTable& table,
                                        const NameMatcher& matcher);

}  // namespace bestitem
