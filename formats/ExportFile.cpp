/*
 * Loads an export file without copying it: the table takes the file's memory and runs
 * appendExportRows over that text.
 */
#include "formats/ExportFile.h"

#include "formats/ExportReader.h"

namespace bestitem {

std::size_t appendExportFile(ItemTable& table, FileBytes file, std::size_t rowLimit,
                             const ReadProgress& progress) {
    // The size is read first because argument evaluation order is unspecified relative to
    // takeMemory.
    const std::size_t size = file.size();
    return table.appendKeepingText(file.takeMemory(), size, [&](TextView text) {
        return appendExportRows(table, text, rowLimit, progress);
    });
}

}  // namespace bestitem
