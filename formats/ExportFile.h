#pragma once

#include <cstddef>

#include "formats/FileBytes.h"
#include "items/ItemTable.h"

namespace bestitem {

// Appends the rows of an export file as appendExportRows does, and the table
// keeps the file's memory as the records of the rows: no copy of the text is
// made, so a load costs no more memory at its peak than the file and the rows.
// All or nothing, with the same exceptions; the file's memory goes either way.
std::size_t appendExportFile(ItemTable& table, FileBytes file,
                             std::size_t rowLimit = static_cast<std::size_t>(-1),
                             const ReadProgress& progress = {});

}  // namespace bestitem
