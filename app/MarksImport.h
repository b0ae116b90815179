#pragma once

// Carrying marks over from a best-item file to the item table. The k-th line of
// a name marks the k-th row of that name (byte for byte), in table order; the
// name's further rows take its last line; its lines beyond its rows mark
// nothing. So a file the program saved reads back exactly, duplicates included.
// Rows whose names are not in the file keep their marks.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/MarkHistory.h"
#include "formats/TextBytes.h"
#include "items/ItemTable.h"
#include "items/LargeMemory.h"

namespace bestitem {

// What an import did, for its report. Every line but the version line is
// counted once: applied, beyond its name's rows, name not in the list, or
// unreadable.
struct ImportResult {
    std::size_t rowsMarked = 0;    // rows that took marks from the file
    std::size_t rowsAppended = 0;  // rows made from the file's names (empty table)
    std::size_t linesApplied = 0;
    std::size_t linesBeyondRows = 0;   // more lines of a name than rows with it
    std::size_t namesDisagreeing = 0;  // names whose lines carry different marks
    std::size_t linesNotInList = 0;
    std::string namesNotInList;  // their names, GBK, in file order, each ended by a NUL
    std::size_t linesUnreadable = 0;
    std::vector<std::size_t> firstUnreadableLines;  // 1-based, the first few
    LargeVector<std::size_t> rowsNotInFile;         // ascending
};

// The first phase: reads the file's lines and matches them with the rows,
// without touching the table. Cheap to keep: one byte per row and the report.
class ImportPlan {
public:
    static constexpr std::size_t kUnreadableLinesKept = 5;

    // `text` is the best-item file's content; `table` must not be empty. Every
    // so often `progress` hears how many bytes of the text are matched; when it
    // answers false, matching stops and the plan is empty (`stopped()`).
    static ImportPlan match(const ItemTable& table, TextView text,
                            const std::function<bool(std::uint64_t, std::uint64_t)>& progress = {});
    bool stopped() const { return stopped_; }

    // The second phase: writes the matched flags into the rows. Returns the rows
    // that may have changed.
    RowSpan apply(ItemTable& table) const;
    // The rows `apply` writes to, first to last.
    RowSpan touched() const { return touched_; }
    // Those rows as `apply` will leave them.
    MarkSnapshot snapshotAfter(const ItemTable& table) const {
        return MarkSnapshot::take(table, touched_, flagsByRow_, kNoFlags);
    }

    ImportResult& result() { return result_; }

private:
    static constexpr std::uint8_t kNoFlags = 0xFF;
    static constexpr std::uint8_t kFlagBits = 0x0F;
    // At a name's first row: its lines disagree, and are counted so.
    static constexpr std::uint8_t kDisagreeing = 0x10;

    LargeVector<std::uint8_t> flagsByRow_;  // kNoFlags: no line has marked the row
    RowSpan touched_;
    ImportResult result_;
    bool stopped_ = false;
};

// An import into an empty table: every entry line becomes a row, numbered from
// 1 in file order, with its flags. All or nothing: when memory runs out the rows
// are dropped again and std::bad_alloc propagates, as std::length_error does for
// a file of more than `rowLimit` entries.
ImportResult appendImportRows(ItemTable& table, TextView text,
                              std::size_t rowLimit = static_cast<std::size_t>(-1));

}  // namespace bestitem
