/*
 * Matches a best-item file's entry lines to table rows by name and writes their mark flags. For a
 * filled table this happens in two phases; for an empty one it happens in a single call.
 * ImportPlan::match batches entry names into NameIndex::firstRows and hands each found row to a
 * local routine, which sends the k-th line of a name to the k-th row of that name along the
 * index's chain. The plan keeps one byte per row, which apply later writes. appendImportRows
 * instead builds rows from the entries, then reads the text again to set their flags.
 */
#include "app/MarksImport.h"

#include <algorithm>
#include <unordered_map>

#include "app/NameIndex.h"
#include "formats/BestItemReader.h"

namespace bestitem {
namespace {

// Every unreadable line is counted, but only the first kUnreadableLinesKept (5) line numbers are
// kept.
void countUnreadable(ImportResult& result, std::size_t lineNumber) {
    ++result.linesUnreadable;
    if (result.firstUnreadableLines.size() < ImportPlan::kUnreadableLinesKept) {
        result.firstUnreadableLines.push_back(lineNumber);
    }
}

}  // namespace

ImportPlan ImportPlan::match(const ItemTable& table, TextView text,
                             const std::function<bool(std::uint64_t, std::uint64_t)>& progress) {
    ImportPlan plan;
    const std::size_t rows = table.rowCount();
    // Every row starts at kNoFlags (0xFF). A line's flags plus kDisagreeing reach at most 0x1F, so
    // 0xFF can only mean that no line marked the row.
    plan.flagsByRow_.assign(rows, kNoFlags);
    ImportResult& result = plan.result_;
    {
        const NameIndex index(table);
        // Names that several rows share: the row their next line marks (+1,
        // kNone once every row has its line) and the flags of their last line.
        struct Shared {
            std::uint32_t nextRow;
            std::uint8_t lastFlags;
        };
        // Only names with a second row enter here. For a name with one row, every later line
        // counts as beyond rows at once.
        std::unordered_map<std::uint32_t, Shared> shared;
        auto take = [&](std::uint32_t first, std::uint8_t flags) {
            std::uint8_t& firstFlags = plan.flagsByRow_[first - 1];
            std::uint32_t row = first;
            // An earlier line already took this name's first row, so this line goes to the name's
            // next unmarked row. Disagreement is checked against the first line's flags and
            // counted once per name; for example, lines with flags 1, 1, 3 add one disagreeing
            // name at the third line.
            if (firstFlags != kNoFlags) {
                if ((firstFlags & kDisagreeing) == 0 && (firstFlags & kFlagBits) != flags) {
                    firstFlags |= kDisagreeing;
                    ++result.namesDisagreeing;
                }
                const auto found = shared.find(first);
                if (found == shared.end()) {
                    ++result.linesBeyondRows;
                    return;
                }
                found->second.lastFlags = flags;
                row = found->second.nextRow;
                if (row == NameIndex::kNone) {
                    ++result.linesBeyondRows;
                    return;
                }
                found->second.nextRow = index.nextRow(row);
                plan.flagsByRow_[row - 1] = flags;
            } else {
                // A name's first line always marks its first row; a second row, if any, waits in
                // shared for the next line.
                firstFlags = flags;
                if (const std::uint32_t next = index.nextRow(first); next != NameIndex::kNone) {
                    shared.emplace(first, Shared{next, flags});
                }
            }
            ++result.linesApplied;
        };

        // Lines go to the index in batches, so that the lookups overlap.
        constexpr std::size_t kBatch = 256;
        std::string_view names[kBatch];
        std::uint8_t flags[kBatch];
        std::uint32_t found[kBatch];
        std::size_t pending = 0;
        auto resolve = [&] {
            // The results are taken in file order, so the k-th line of a name still reaches take
            // before the (k+1)-th.
            index.firstRows(std::span(names, pending), std::span(found, pending));
            for (std::size_t i = 0; i < pending; ++i) {
                if (found[i] == NameIndex::kNone) {
                    ++result.linesNotInList;
                    result.namesNotInList.append(names[i]).push_back('\0');
                } else {
                    take(found[i], flags[i]);
                }
            }
            pending = 0;
        };
        BestItemLines lines(text);
        for (BestItemLine line; lines.next(line);) {
            if (line.kind == BestItemLineKind::Unreadable) {
                countUnreadable(result, lines.lineNumber());
            } else if (line.kind == BestItemLineKind::Entry) {
                names[pending] = line.name;
                flags[pending] = line.flags;
                if (++pending == kBatch) {
                    resolve();
                    // Progress is asked only after a full batch whose line number falls in the
                    // first 256 of each 65,536. A batch spans at least 256 lines, so this happens
                    // at most once per 65,536 lines. A false answer discards all matching so far.
                    if (progress && lines.lineNumber() % (kBatch * 256) < kBatch &&
                        !progress(lines.consumed(), text.size())) {
                        plan.flagsByRow_ = {};
                        plan.result_ = {};
                        plan.stopped_ = true;
                        return plan;
                    }
                }
            }
        }
        // Resolves the last, partial batch before the remaining rows of shared names are filled.
        resolve();
        // A name's rows beyond its lines take its last line.
        for (const auto& [first, name] : shared) {
            for (std::uint32_t row = name.nextRow; row != NameIndex::kNone;
                 row = index.nextRow(row)) {
                plan.flagsByRow_[row - 1] = name.lastFlags;
            }
        }
    }
    // {rows, 0} is an empty span that the loop widens. For 10 rows with only rows 2 and 7 marked,
    // it ends as {2, 8}; with none marked, it is reset below.
    plan.touched_ = {rows, 0};
    for (std::size_t row = 0; row < rows; ++row) {
        if (plan.flagsByRow_[row] == kNoFlags) {
            result.rowsNotInFile.push_back(row);
            continue;
        }
        // Drops kDisagreeing so that only the flag bits reach the table.
        plan.flagsByRow_[row] &= kFlagBits;
        ++result.rowsMarked;
        plan.touched_.first = std::min(plan.touched_.first, row);
        plan.touched_.end = row + 1;
    }
    if (plan.touched_.first >= plan.touched_.end) {
        plan.touched_ = {};
    }
    return plan;
}

RowSpan ImportPlan::apply(ItemTable& table) const {
    // Rows inside the span that no line marked keep their current marks.
    for (std::size_t row = touched_.first; row < touched_.end; ++row) {
        if (flagsByRow_[row] != kNoFlags) {
            table.setMarkBits(row, flagsByRow_[row]);
        }
    }
    return touched_;
}

ImportResult appendImportRows(ItemTable& table, TextView text, std::size_t rowLimit) {
    ImportResult result;
    const std::size_t first = table.rowCount();
    {
        // Each entry takes at least one line, so line feeds plus one bounds the number of entries.
        const auto lineFeeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        table.reserve(first + std::min(lineFeeds + 1, rowLimit), 0);
        ItemTable::SliceBatch batch(table, text);
        BestItemLines lines(text);
        std::size_t number = 0;
        for (BestItemLine line; lines.next(line);) {
            if (line.kind == BestItemLineKind::Entry) {
                // The check comes before appending, so exactly rowLimit entries pass and one more
                // throws.
                if (number == rowLimit) {
                    throw std::length_error("more entries than the table may hold");
                }
                batch.append(static_cast<std::uint32_t>(++number), line.name);
                ++result.linesApplied;
            } else if (line.kind == BestItemLineKind::Unreadable) {
                countUnreadable(result, lines.lineNumber());
            }
        }
        batch.finish();
    }
    // The flags once more, now that the rows exist.
    BestItemLines lines(text);
    // Both passes read the same text with the same reader, so the n-th entry here is the row
    // appended for the n-th entry above.
    std::size_t row = first;
    for (BestItemLine line; lines.next(line);) {
        if (line.kind == BestItemLineKind::Entry) {
            table.setMarkBits(row++, line.flags);
        }
    }
    result.rowsAppended = row - first;
    result.rowsMarked = result.rowsAppended;
    return result;
}

}  // namespace bestitem
