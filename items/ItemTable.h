#pragma once

#include <algorithm>
#include <bit>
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
// A row loaded from an export also keeps its record: the export's text stays
// whole, and the row costs five bytes more for where its record starts.
class ItemTable {
    static constexpr std::uint32_t kNoNumber = UINT32_MAX;
    struct Row {
        std::uint64_t nameStart;
        std::uint32_t nameLength;
        std::uint32_t number;  // kNoNumber when cell 0 is kept aside
    };
    // Records have places in one line of offsets, each text of records after the
    // last, two bytes apart (where a CR LF would stand), so a row's record ends
    // two bytes before the next row's starts. Offsets take five bytes a row.
    static constexpr std::uint64_t kNoRecord = (std::uint64_t{1} << 40) - 1;
    struct RecordStart {
        std::uint8_t bytes[5];
    };

public:
    std::size_t appendRow(std::string_view number, std::string_view name);
    // Appends one row per name, numbered firstNumber, firstNumber + 1, ...
    void appendRows(std::span<const std::string_view> names, std::uint32_t firstNumber = 1);
    // The fast path of appendRow for a plain number; reserve() first for big batches.
    void appendNumbered(std::uint32_t number, std::string_view name);

    // Appends a batch of rows whose names, and records where they have them, are
    // slices of one text. Each name is copied as its row is appended, while its
    // bytes are still in the cache. The table makes room ahead of the rows, by
    // reserve() or by doubling, and finish() trims it back to the rows appended,
    // so a big load that reserves about the right size copies nothing twice.
    // The records' bytes are copied in one piece at finish(), unless the table
    // was given the text to keep (appendKeepingText). Until finish() the row
    // count includes that room; a batch not finished is rolled back.
    class SliceBatch {
    public:
        SliceBatch(ItemTable& table, std::string_view source);
        ~SliceBatch();
        SliceBatch(const SliceBatch&) = delete;
        SliceBatch& operator=(const SliceBatch&) = delete;

        // Room for `rows` rows and `nameBytes` bytes of names in the table, so
        // that a batch of about that size grows nothing.
        void reserve(std::size_t rows, std::size_t nameBytes);

        // A row without a record. `name` must lie inside the source text. Throws
        // std::length_error for a number of 4294967295 or more or a name of 4
        // GiB or more.
        void append(std::uint32_t number, std::string_view name) {
            appendRow(number, name);
            storeRecordStart(nextRecordStart_[-1], kNoRecord);
        }
        // A row with its record: the records of a batch are the source's records
        // in order, each starting just behind the CR LF that ends the one before
        // (std::invalid_argument otherwise).
        void append(std::uint32_t number, std::string_view name, std::string_view record) {
            const auto offset = static_cast<std::uint64_t>(record.data() - source_);
            if (offset > sourceSize_ || record.size() > sourceSize_ - offset ||
                (withRecords_ && offset != recordsEnd_ + 2) ||
                offset + record.size() >= kNoRecord) {
                throw std::invalid_argument("records not in order, or not split at CR LF");
            }
            if (!withRecords_) {
                withRecords_ = true;
                firstRecord_ = offset;
            }
            appendRow(number, name);
            storeRecordStart(nextRecordStart_[-1], offset);
            recordsEnd_ = offset + record.size();
            recordBytes_ = recordBytes_ || !record.empty();
        }
        // Bytes of names the batch appended so far.
        std::size_t nameBytes() const {
            return static_cast<std::size_t>(nextName_ - namesBase_) - firstNameByte_;
        }
        void finish();

    private:
        static constexpr std::size_t kCopyWidth = 16;
        static constexpr std::size_t kLongestName = 0xFFFFFFFFu;
        void appendRow(std::uint32_t number, std::string_view name) {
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
            ++nextRecordStart_;
        }
        void makeRoom(std::size_t nameSize);
        void resize(std::size_t rows, std::size_t rowsUsed, std::size_t nameBytes,
                    std::size_t nameBytesUsed);

        ItemTable& table_;
        const char* source_;
        std::size_t sourceSize_;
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
        RecordStart* nextRecordStart_;  // with the rows: offsets into the source
        std::uint64_t firstRecord_ = 0;
        std::uint64_t recordsEnd_ = 0;
        bool withRecords_ = false;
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
            Offer(ItemTable& owner, LargeBlock& block) : table(owner) {
                table.offeredText_ = &block;
            }
            ~Offer() { table.offeredText_ = nullptr; }
        } offer(*this, text);
        return append(std::string_view(text.data(), std::min(size, text.size())));
    }

    std::size_t rowCount() const { return rows_.size(); }
    // Drops the rows from `rows` on; only to take back rows whose addition could
    // not be finished, so that it is all or nothing. Never throws.
    void truncate(std::size_t rows) noexcept;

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
    // Of those, the bytes held for the rows' records: their texts and places.
    std::size_t recordMemoryBytes() const;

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
    void pushRow(const Row& row);

    struct RecordText {
        LargeBlock owner;
        const char* bytes;   // the records, inside owner
        std::uint64_t base;  // the offset of bytes[0]
    };
    // Assembled from a four-byte load and a byte: an eight-byte load of five
    // bytes just stored would stall on the store.
    static_assert(std::endian::native == std::endian::little);
    static std::uint64_t loadRecordStart(const RecordStart& start) {
        std::uint32_t low = 0;
        std::memcpy(&low, start.bytes, sizeof(low));
        return low | std::uint64_t{start.bytes[4]} << 32;
    }
    static void storeRecordStart(RecordStart& start, std::uint64_t offset) {
        const auto low = static_cast<std::uint32_t>(offset);
        std::memcpy(start.bytes, &low, sizeof(low));
        start.bytes[4] = static_cast<std::uint8_t>(offset >> 32);
    }
    std::uint64_t recordStart(std::size_t row) const { return loadRecordStart(recordStarts_[row]); }

    std::vector<char, UninitialisedLargeAllocator<char>> names_;
    std::vector<Row, UninitialisedLargeAllocator<Row>> rows_;
    LargeVector<std::uint8_t> marks_;  // mark bits and kHasCustomCell
    std::vector<RecordStart, UninitialisedLargeAllocator<RecordStart>> recordStarts_;
    std::vector<RecordText> recordTexts_;  // ascending bases
    std::uint64_t recordsEnd_ = 0;         // where the next row's record starts
    LargeBlock* offeredText_ = nullptr;    // see appendKeepingText
    std::unordered_map<std::uint64_t, std::string> customCells_;
    bool namesInRowOrder_ = true;
};

}  // namespace bestitem
