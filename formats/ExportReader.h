#pragma once

#include <cstddef>
#include <stdexcept>

#include "formats/FileBytes.h"
#include "formats/TextBytes.h"
#include "formats/VectorPath.h"
#include "items/ItemTable.h"

namespace bestitem {

// The bytes strictly between the first and the second ";" of a record; empty when
// the record holds fewer than two ";" (a ";" hidden by a byte pair does not count).
TextView nameOfRecord(TextView record);

// Thrown by appendExportRows when its progress callback answers false.
struct ExportStopped {};

// Appends one row per record of an export text (records split at CR LF), numbered
// from 1, named by nameOfRecord and keeping its record (a copy of the text: see
// appendExportFile for a file's own memory); returns the number of rows appended. All or
// nothing: when memory runs out the table is cut back to where it was and
// std::bad_alloc propagates; so does std::length_error when the text holds more
// than `rowLimit` records, and ExportStopped when `progress`, told now and then
// how many bytes of the text are done, answers false.
std::size_t appendExportRows(ItemTable& table, TextView text,
                             std::size_t rowLimit = static_cast<std::size_t>(-1),
                             const ReadProgress& progress = {});

// appendExportRows on a given vector path (usableVectorPath(path)), for tests
// and fuzzing; appendExportRows takes activeVectorPath().
std::size_t appendExportRowsOn(VectorPath path, ItemTable& table, TextView text,
                               std::size_t rowLimit = static_cast<std::size_t>(-1),
                               const ReadProgress& progress = {});

}  // namespace bestitem
