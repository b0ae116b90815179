#include "app/MarksImport.h"

#include <algorithm>

#include "app/NameIndex.h"
#include "formats/BestItemReader.h"

namespace bestitem {
namespace {

void countUnreadable(ImportResult& result, std::size_t lineNumber) {
    ++result.linesUnreadable;
    if (result.firstUnreadableLines.size() < ImportPlan::kUnreadableLinesKept) {
        result.firstUnreadableLines.push_back(lineNumber);
    }
}

}  // namespace

ImportPlan ImportPlan::match(const ItemTable& table, TextView text,
                             const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
    ImportPlan plan;
    const std::size_t rows = table.rowCount();
    plan.flagsByRow_.assign(rows, kNoFlags);
    plan.touched_ = {rows, 0};
    {
        const NameIndex index(table);
        // Lines go to the index in batches, so that the lookups overlap.
        constexpr std::size_t kBatch = 256;
        std::string_view names[kBatch];
        std::uint8_t flags[kBatch];
        std::uint32_t found[kBatch];
        std::size_t pending = 0;
        auto resolve = [&] {
            index.firstRows(std::span(names, pending), std::span(found, pending));
            for (std::size_t i = 0; i < pending; ++i) {
                std::uint32_t row = found[i];
                if (row == NameIndex::kNone) {
                    ++plan.result_.linesNotInList;
                    plan.result_.namesNotInList.append(names[i]).push_back('\0');
                    continue;
                }
                ++plan.result_.linesApplied;
                // Later lines overwrite earlier ones: the last line of a name holds.
                for (; row != NameIndex::kNone; row = index.nextRow(row)) {
                    plan.flagsByRow_[row - 1] = flags[i];
                    plan.touched_.first = std::min<std::size_t>(plan.touched_.first, row - 1);
                    plan.touched_.end = std::max<std::size_t>(plan.touched_.end, row);
                }
            }
            pending = 0;
        };
        BestItemLines lines(text);
        for (BestItemLine line; lines.next(line);) {
            if (line.kind == BestItemLineKind::Unreadable) {
                countUnreadable(plan.result_, lines.lineNumber());
            } else if (line.kind == BestItemLineKind::Entry) {
                names[pending] = line.name;
                flags[pending] = line.flags;
                if (++pending == kBatch) {
                    resolve();
                    if (progress && lines.lineNumber() % (kBatch * 256) < kBatch) {
                        progress(lines.consumed(), text.size());
                    }
                }
            }
        }
        resolve();
    }
    for (std::size_t row = 0; row < rows; ++row) {
        if (plan.flagsByRow_[row] == kNoFlags) {
            plan.result_.rowsNotInFile.push_back(row);
        } else {
            ++plan.result_.rowsMarked;
        }
    }
    if (plan.touched_.first >= plan.touched_.end) {
        plan.touched_ = {};
    }
    return plan;
}

RowSpan ImportPlan::apply(ItemTable& table) const {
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
        const auto lineFeeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        table.reserve(first + std::min(lineFeeds + 1, rowLimit), 0);
        ItemTable::SliceBatch batch(table, text);
        BestItemLines lines(text);
        std::size_t number = 0;
        for (BestItemLine line; lines.next(line);) {
            if (line.kind == BestItemLineKind::Entry) {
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
