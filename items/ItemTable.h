#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "items/LargeMemory.h"

namespace bestitem {

enum class MarkLevel : std::uint8_t { Premium, Valuable, Pickup, Show, Hidden };
enum class MarkScope : std::uint8_t { Selected, All };

enum ItemColumn : int {
    NumberColumn = 0,
    NameColumn = 1,
    PremiumColumn = 2,
    ValuableColumn = 3,
    PickupColumn = 4,
    ShowColumn = 5,
};
inline constexpr int kItemColumnCount = 6;
inline constexpr int kFirstMarkColumn = PremiumColumn;
inline constexpr int kMarkColumnCount = 4;

// "√" in the system code page.
inline constexpr std::string_view kMarkText = "\xA1\xCC";

// Bit k set: mark column 2 + k is set. A level sets its own column and every
// mark column to its right.
std::uint8_t markPattern(MarkLevel level);

// Rows of six byte-text cells: number, name and four marks. Rows are only ever
// appended. A row costs a name slice of one shared arena, its number and its mark
// bits; cells set to texts those cannot hold exactly (a number that is not plain
// decimal, a mark other than "√") are kept aside, so every cell reads back as set.
class ItemTable {
    static constexpr std::uint32_t kNoNumber = UINT32_MAX;
    struct Row {
        std::uint64_t nameStart;
        std::uint32_t nameLength;
        std::uint32_t number;  // kNoNumber when cell 0 is kept aside
    };

public:
    std::size_t appendRow(std::string_view number, std::string_view name);
    // Appends one row per name, numbered firstNumber, firstNumber + 1, ...
    void appendRows(std::span<const std::string_view> names, std::uint32_t firstNumber = 1);
    // The fast path of appendRow for a plain number; reserve() first for big batches.
    void appendNumbered(std::uint32_t number, std::string_view name);

    // Appends a batch of rows whose names are slices of one text. Each name is
    // copied as its row is appended, while its bytes are still in the cache.
    // The table makes room ahead of the rows, by reserve() or by doubling, and
    // finish() trims it back to the rows appended, so a big load that reserves
    // about the right size copies nothing twice. Until finish() the row count
    // includes that room; a batch not finished is rolled back.
    class SliceBatch {
    public:
        SliceBatch(ItemTable& table, std::string_view source);
        ~SliceBatch();
        SliceBatch(const SliceBatch&) = delete;
        SliceBatch& operator=(const SliceBatch&) = delete;

        // Room for `rows` rows and `nameBytes` bytes of names in the table, so
        // that a batch of about that size grows nothing.
        void reserve(std::size_t rows, std::size_t nameBytes);

        // `name` must lie inside the source text. Throws std::length_error for a
        // number of 4294967295 or more or a name of 4 GiB or more.
        void append(std::uint32_t number, std::string_view name) {
            if (number == kNoNumber || name.size() > kLongestName) {
                throw std::length_error("row number or name length out of range");
            }
            if (nextRow_ == rowsEnd_ ||
                name.size() + kCopyWidth > static_cast<std::size_t>(namesEnd_ - nextName_)) {
                makeRoom(name.size());
            }
            *nextRow_++ = Row{static_cast<std::uint64_t>(nextName_ - namesBase_),
                              static_cast<std::uint32_t>(name.size()), number};
            if (!name.empty()) {
                // Most names are short: one fixed-width copy when the source has the bytes.
                const std::uintptr_t offset =
                    reinterpret_cast<std::uintptr_t>(name.data()) - sourceStart_;
                if (name.size() <= kCopyWidth && offset <= wideCopyLimit_) {
                    std::memcpy(nextName_, name.data(), kCopyWidth);
                } else {
                    std::memcpy(nextName_, name.data(), name.size());
                }
                nextName_ += name.size();
            }
        }
        // Bytes of names the batch appended so far.
        std::size_t nameBytes() const {
            return static_cast<std::size_t>(nextName_ - namesBase_) - firstNameByte_;
        }
        void finish();

    private:
        static constexpr std::size_t kCopyWidth = 16;
        static constexpr std::size_t kLongestName = 0xFFFFFFFFu;
        void makeRoom(std::size_t nameSize);
        void resize(std::size_t rows, std::size_t rowsUsed, std::size_t nameBytes,
                    std::size_t nameBytesUsed);

        ItemTable& table_;
        std::uintptr_t sourceStart_;
        std::uintptr_t wideCopyLimit_;  // last offset with kCopyWidth bytes of source
        std::size_t firstRow_;
        std::size_t firstNameByte_;
        // Into the table's rows and names, whose sizes run ahead until finish().
        Row* nextRow_;
        Row* rowsEnd_;
        char* namesBase_;
        char* nextName_;
        char* namesEnd_;
        bool finished_ = false;
    };

    std::size_t rowCount() const { return rows_.size(); }
    // Drops the rows from `rows` on; only to take back rows whose addition could
    // not be finished, so that it is all or nothing. Never throws.
    void truncate(std::size_t rows) noexcept;

    // Out-of-range rows or columns are ignored on set and read as empty.
    void setCell(std::size_t row, int column, std::string_view text);
    std::string cell(std::size_t row, int column) const;

    std::string_view name(std::size_t row) const;
    // The names of all rows back to back in row order, for searching every name
    // at once, and where each row's name starts in it. Only while
    // namesInRowOrder(): setting the name of an earlier row breaks the order.
    bool namesInRowOrder() const { return namesInRowOrder_; }
    std::string_view nameBytes() const { return std::string_view(names_.data(), names_.size()); }
    std::uint64_t nameOffset(std::size_t row) const { return rows_[row].nameStart; }
    std::uint64_t nameEnd(std::size_t row) const {
        return rows_[row].nameStart + rows_[row].nameLength;
    }

    // Hints for lookups by name in a random order: first the row's place, then,
    // once that is in the cache, its name's bytes. They change nothing.
    void prefetchRow(std::size_t row) const {
        __builtin_prefetch(&rows_[row]);
        __builtin_prefetch(&marks_[row]);
    }
    void prefetchName(std::size_t row) const {
        __builtin_prefetch(names_.data() + rows_[row].nameStart);
    }
    // Bit k: mark column 2 + k is not empty.
    std::uint8_t markBits(std::size_t row) const { return marks_[row] & kMarkMask; }

    // Writes four mark cells at once: bit k set gives "√" in column 2 + k, clear
    // gives the empty text, whatever pattern the bits make.
    void setMarkBits(std::size_t row, std::uint8_t bits);
    // Whether some cell of the row holds a text kept aside (see above).
    bool hasCustomCells(std::size_t row) const { return (marks_[row] & kHasCustomCell) != 0; }

    // Writes the level's pattern into every visited row's four mark cells; rows
    // outside the table are skipped. Selected visits `selectedRows` in the order
    // given, All every row.
    void applyLevel(MarkLevel level, MarkScope scope, std::span<const std::size_t> selectedRows);

    // Bytes held for the table, slack of its containers included.
    std::size_t memoryBytes() const;

    void reserve(std::size_t rows, std::size_t nameBytes);

private:
    static constexpr std::uint8_t kMarkMask = 0x0F;
    static constexpr std::uint8_t kHasCustomCell = 0x10;

    static std::uint64_t customKey(std::size_t row, int column) {
        return static_cast<std::uint64_t>(row) * kItemColumnCount + column;
    }
    void setCustomCell(std::size_t row, int column, std::string_view text);
    void dropCustomCell(std::size_t row, int column);
    const std::string* customCell(std::size_t row, int column) const;
    void storeName(Row& row, std::string_view name);
    void writePattern(std::size_t row, std::uint8_t pattern);

    std::vector<char, UninitialisedLargeAllocator<char>> names_;
    std::vector<Row, UninitialisedLargeAllocator<Row>> rows_;
    LargeVector<std::uint8_t> marks_;  // mark bits and kHasCustomCell
    std::unordered_map<std::uint64_t, std::string> customCells_;
    bool namesInRowOrder_ = true;
};

}  // namespace bestitem
