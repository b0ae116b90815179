#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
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
// A row loaded from an export also keeps its record: the export's text stays
// whole, and the row costs five bytes more for where its record starts.
class ItemTable {
public:
    std::size_t appendRow(std::string_view number, std::string_view name);
    // Appends one row per name, numbered firstNumber, firstNumber + 1, ...
    void appendRows(std::span<const std::string_view> names, std::uint32_t firstNumber = 1);
    // The fast path of appendRow for a plain number; reserve() first for big batches.
    void appendNumbered(std::uint32_t number, std::string_view name);

    // Appends a batch of rows whose names and records are slices of one text,
    // copying the names into the table in one exact allocation when the batch is
    // done, so a big load never grows (and copies) the name arena step by step;
    // the records' bytes are copied in one piece too, unless the table was given
    // the text to keep (appendKeepingText). The text must stay unchanged until
    // finish(); a batch not finished is rolled back.
    class SliceBatch {
    public:
        SliceBatch(ItemTable& table, std::string_view source);
        ~SliceBatch();
        SliceBatch(const SliceBatch&) = delete;
        SliceBatch& operator=(const SliceBatch&) = delete;

        // A row without a record. `name` must lie inside the source text. Throws
        // std::length_error for a number of 4294967295 or more or a name of 4 GiB
        // or more.
        void append(std::uint32_t number, std::string_view name);
        // A row with its record: the records of a batch are the source's records
        // in order, each starting just behind the CR LF that ends the one before
        // (std::invalid_argument otherwise).
        void append(std::uint32_t number, std::string_view name, std::string_view record);
        void finish();

    private:
        ItemTable& table_;
        std::string_view source_;
        std::size_t firstRow_;
        std::size_t nameBytes_ = 0;
        std::uint64_t firstRecord_ = kNoRecord;  // source offsets
        std::uint64_t recordsEnd_ = 0;
        bool recordBytes_ = false;  // some record is not empty
        bool finished_ = false;
    };

    // Runs `append`, which appends rows through one SliceBatch over the first
    // `size` bytes of `text`, and lets that batch keep `text` itself as the
    // records of its rows instead of a copy. Returns what `append` returns.
    template <class Append>
    decltype(auto) appendKeepingText(LargeBlock text, std::size_t size, Append&& append) {
        struct Offer {
            ItemTable& table;
            explicit Offer(ItemTable& t, LargeBlock& block) : table(t) {
                table.offeredText_ = &block;
            }
            ~Offer() { table.offeredText_ = nullptr; }
        } offer(*this, text);
        return append(std::string_view(text.data(), std::min(size, text.size())));
    }

    std::size_t rowCount() const { return rows_.size(); }

    // Out-of-range rows or columns are ignored on set and read as empty.
    void setCell(std::size_t row, int column, std::string_view text);
    std::string cell(std::size_t row, int column) const;

    std::string_view name(std::size_t row) const;
    // The record the row was loaded from, CR LF excluded; empty for a row made
    // otherwise (appendRow, appendRows, a batch row without a record).
    std::string_view record(std::size_t row) const;
    // The names of all rows back to back in row order, for searching every name
    // at once, and where each row's name starts in it. Only while
    // namesInRowOrder(): setting the name of an earlier row breaks the order.
    bool namesInRowOrder() const { return namesInRowOrder_; }
    std::string_view nameBytes() const { return names_; }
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
    // Of those, the bytes held for the rows' records: their texts and places.
    std::size_t recordMemoryBytes() const;

    void reserve(std::size_t rows, std::size_t nameBytes);

private:
    static constexpr std::uint8_t kMarkMask = 0x0F;
    static constexpr std::uint8_t kHasCustomCell = 0x10;
    static constexpr std::uint32_t kNoNumber = UINT32_MAX;
    // Records have places in one line of offsets, each text of records after the
    // last, two bytes apart (where a CR LF would stand), so a row's record ends
    // two bytes before the next row's starts. Offsets take five bytes a row.
    static constexpr std::uint64_t kNoRecord = (std::uint64_t{1} << 40) - 1;

    struct Row {
        std::uint64_t nameStart;
        std::uint32_t nameLength;
        std::uint32_t number;  // kNoNumber when cell 0 is kept aside
    };

    static std::uint64_t customKey(std::size_t row, int column) {
        return static_cast<std::uint64_t>(row) * kItemColumnCount + column;
    }
    void setCustomCell(std::size_t row, int column, std::string_view text);
    void dropCustomCell(std::size_t row, int column);
    const std::string* customCell(std::size_t row, int column) const;
    void storeName(Row& row, std::string_view name);
    void writePattern(std::size_t row, std::uint8_t pattern);

    struct RecordStart {
        std::uint8_t bytes[5];
    };
    struct RecordText {
        LargeBlock owner;
        const char* bytes;   // the records, inside owner
        std::uint64_t base;  // the offset of bytes[0]
    };
    // Assembled from a four-byte load and a byte: an eight-byte load of five
    // bytes just stored would stall on the store.
    static_assert(std::endian::native == std::endian::little);
    std::uint64_t recordStart(std::size_t row) const {
        std::uint32_t low = 0;
        std::memcpy(&low, recordStarts_[row].bytes, sizeof(low));
        return low | std::uint64_t{recordStarts_[row].bytes[4]} << 32;
    }
    void setRecordStart(std::size_t row, std::uint64_t offset) {
        const auto low = static_cast<std::uint32_t>(offset);
        std::memcpy(recordStarts_[row].bytes, &low, sizeof(low));
        recordStarts_[row].bytes[4] = static_cast<std::uint8_t>(offset >> 32);
    }
    void pushRow(const Row& row);

    std::basic_string<char, std::char_traits<char>, LargeAllocator<char>> names_;
    LargeVector<Row> rows_;
    LargeVector<std::uint8_t> marks_;  // mark bits and kHasCustomCell
    LargeVector<RecordStart> recordStarts_;
    std::vector<RecordText> recordTexts_;  // ascending bases
    std::uint64_t recordsEnd_ = 0;         // where the next row's record starts
    LargeBlock* offeredText_ = nullptr;    // see appendKeepingText
    std::unordered_map<std::uint64_t, std::string> customCells_;
    bool namesInRowOrder_ = true;
};

}  // namespace bestitem
