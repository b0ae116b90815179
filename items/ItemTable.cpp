/*
 * Keeps item rows as parallel vectors: a packed Row holding a number and an offset and length into
 * one shared name buffer, one byte of mark bits per row, and one record start per row into a
 * single line of record places. Cells the packed form can't hold go into a map keyed by row and
 * column: numbers that don't read back as the same text, overlong names, and mark texts other than
 * kMarkText. A row's kHasCustomCell bit lets lookups skip that map. SliceBatch appends rows in
 * bulk through raw pointers into room it grows itself. It rolls back unless finish() runs, and
 * finish() converts source offsets into the table's record places.
 */
#include "items/ItemTable.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace bestitem {
namespace {

// The number a plain decimal text stands for, when the number reads back as the
// same bytes.
bool parsePlainNumber(std::string_view text, std::uint32_t& number) {
    // Rejecting leading zeros and more than ten digits makes decimal() rebuild the same text: "05"
    // fails, "4294967295" parses, and "4294967296" makes from_chars report an error. The pointer
    // check rejects trailing bytes such as "5x".
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text.front() == '0')) {
        return false;
    }
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::string decimal(std::uint32_t number) {
    // Twelve chars hold the ten digits of any uint32_t.
    char digits[12];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), number);
    return std::string(digits, result.ptr);
}

}  // namespace

// Levels set bits cumulatively from the top bit down: Show sets only 0b1000, Premium sets all
// four.
std::uint8_t markPattern(MarkLevel level) {
    switch (level) {
        case MarkLevel::Premium:
            return 0b1111;
        case MarkLevel::Valuable:
            return 0b1110;
        case MarkLevel::Pickup:
            return 0b1100;
        case MarkLevel::Show:
            return 0b1000;
        case MarkLevel::Hidden:
            return 0b0000;
    }
    return 0;
}

void ItemTable::reserve(std::size_t rows, std::size_t nameBytes) {
    rows_.reserve(rows);
    marks_.reserve(rows);
    recordStarts_.reserve(rows);
    names_.reserve(nameBytes);
}

// A row made otherwise than from an export: its record is empty.
void ItemTable::pushRow(const Row& row) {
    rows_.push_back(row);
    marks_.push_back(0);
    recordStarts_.emplace_back();
    // The empty record starts at the current end, so record() finds its next start at most two
    // places on and returns an empty view.
    storeRecordStart(recordStarts_.back(), recordsEnd_);
}

void ItemTable::storeName(Row& row, std::string_view name) {
    // Names are appended, never overwritten, so setting a row's name again leaves the old bytes
    // unused in names_.
    row.nameStart = names_.size();
    row.nameLength = static_cast<std::uint32_t>(name.size());
    names_.insert(names_.end(), name.begin(), name.end());
}

std::size_t ItemTable::appendRow(std::string_view number, std::string_view name) {
    const std::size_t index = rows_.size();
    // The row starts with kNoNumber and an empty name. setCell then fills both, sending a number
    // that isn't plain into a custom cell.
    pushRow(Row{0, 0, kNoNumber});
    setCell(index, NumberColumn, number);
    setCell(index, NameColumn, name);
    return index;
}

void ItemTable::appendNumbered(std::uint32_t number, std::string_view name) {
    // kNoNumber can't be held as a packed number, and an overlong name can't fit nameLength. These
    // go through appendRow, whose setCell stores them as custom cells.
    if (number == kNoNumber || name.size() > std::numeric_limits<std::uint32_t>::max()) {
        appendRow(decimal(number), name);
        return;
    }
    Row row{0, 0, number};
    storeName(row, name);
    pushRow(row);
}

void ItemTable::appendRows(std::span<const std::string_view> names, std::uint32_t firstNumber) {
    std::size_t nameBytes = 0;
    for (std::string_view name : names) {
        nameBytes += name.size();
    }
    // Summing the name bytes first lets one reserve cover the whole batch. With firstNumber 7,
    // three names are numbered 7, 8 and 9.
    reserve(rows_.size() + names.size(), names_.size() + nameBytes);
    std::uint32_t number = firstNumber;
    for (std::string_view name : names) {
        appendNumbered(number++, name);
    }
}

// Pointers are captured at the vectors' current ends. firstRow_ and firstNameByte_ are the sizes
// to roll back to.
ItemTable::SliceBatch::SliceBatch(ItemTable& table, std::string_view source)
    : table_(table),
      source_(source.data()),
      sourceSize_(source.size()),
      sourceStart_(reinterpret_cast<std::uintptr_t>(source.data())),
      wideCopyLimit_(source.size() >= kCopyWidth ? source.size() - kCopyWidth : 0),
      firstRow_(table.rows_.size()),
      firstNameByte_(table.names_.size()),
      nextRow_(table.rows_.data() + table.rows_.size()),
      rowsEnd_(nextRow_),
      namesBase_(table.names_.data()),
      nextName_(namesBase_ + table.names_.size()),
      namesEnd_(nextName_),
      nextRecordStart_(table.recordStarts_.data() + table.recordStarts_.size()) {
    if (source.size() < kCopyWidth) {
        sourceStart_ = 0;  // offsets are then addresses, never 0: every copy is exact
    }
}

ItemTable::SliceBatch::~SliceBatch() {
    // If finish() never ran, for example because of an exception, every vector returns to its size
    // before the batch.
    if (!finished_) {
        table_.rows_.resize(firstRow_);
        table_.marks_.resize(firstRow_);
        table_.names_.resize(firstNameByte_);
        table_.recordStarts_.resize(firstRow_);
    }
}

// The rows' mark bits are the zeros the room was made with. Growth is the
// batch's own (reserve() before resize(), which would double the table).
void ItemTable::SliceBatch::resize(std::size_t rows, std::size_t rowsUsed, std::size_t nameBytes,
                                   std::size_t nameBytesUsed) {
    table_.rows_.reserve(rows);
    table_.marks_.reserve(rows);
    table_.recordStarts_.reserve(rows);
    table_.names_.reserve(nameBytes);
    table_.rows_.resize(rows);
    table_.marks_.resize(rows);
    table_.recordStarts_.resize(rows);
    table_.names_.resize(nameBytes);
    // Resizing may move the buffers, so every cached pointer is rebuilt from data() and the counts
    // already used.
    nextRow_ = table_.rows_.data() + rowsUsed;
    nextRecordStart_ = table_.recordStarts_.data() + rowsUsed;
    rowsEnd_ = table_.rows_.data() + table_.rows_.size();
    namesBase_ = table_.names_.data();
    nextName_ = namesBase_ + nameBytesUsed;
    namesEnd_ = namesBase_ + table_.names_.size();
}

void ItemTable::SliceBatch::reserve(std::size_t rows, std::size_t nameBytes) {
    const auto rowsUsed = static_cast<std::size_t>(nextRow_ - table_.rows_.data());
    const auto nameBytesUsed = static_cast<std::size_t>(nextName_ - namesBase_);
    // Name room always exceeds the request by kCopyWidth bytes. Neither vector is shrunk here.
    resize(std::max(rows, table_.rows_.size()), rowsUsed,
           std::max(nameBytes + kCopyWidth, table_.names_.size()), nameBytesUsed);
}

// Room for as many rows and name bytes again as the batch holds, and at least
// what the table's capacity holds anyway.
void ItemTable::SliceBatch::makeRoom(std::size_t nameSize) {
    const auto rowsUsed = static_cast<std::size_t>(nextRow_ - table_.rows_.data());
    const auto nameBytesUsed = static_cast<std::size_t>(nextName_ - namesBase_);
    std::size_t rows = table_.rows_.size();
    if (rowsUsed == rows) {
        // Full rows grow by the batch's own row count, with a minimum of 64. A table of 10 rows
        // plus 100 batch rows grows to 210, unless capacity is already larger.
        rows = std::max(table_.rows_.capacity(),
                        rowsUsed + std::max<std::size_t>(rowsUsed - firstRow_, 64));
    }
    std::size_t nameBytes = table_.names_.size();
    const std::size_t needed = nameBytesUsed + nameSize + kCopyWidth;
    if (needed > nameBytes) {
        // Names grow to the largest of what this name needs, the capacity, and double the batch's
        // name bytes.
        nameBytes = std::max(
            {needed, table_.names_.capacity(), nameBytesUsed + (nameBytesUsed - firstNameByte_)});
    }
    resize(rows, rowsUsed, nameBytes, nameBytesUsed);
}

void ItemTable::SliceBatch::finish() {
    const std::uint64_t places = withRecords_ ? recordsEnd_ - firstRecord_ : 0;
    const std::uint64_t base = table_.recordsEnd_;
    // Each record's place includes its two line-end places. The two extra places let the last
    // record end where record() expects, at recordsEnd_ minus 2.
    const std::uint64_t end = withRecords_ ? base + places + 2 : base;
    // Records that are all empty need their places, not their bytes (CR LF only).
    const std::uint64_t span = recordBytes_ ? places : 0;
    // kNoRecord marks a row without a record, so places must stay below it. The throw happens
    // before anything is changed.
    if (end >= kNoRecord) {
        throw std::length_error("records too long");
    }
    const char* const firstRecordBytes = source_ + (withRecords_ ? firstRecord_ : 0);
    LargeBlock* offered = table_.offeredText_;
    // If the batch's record bytes lie wholly inside the block offered to the table, that block is
    // moved in instead of copying span bytes.
    const bool keepsOffered = span > 0 && offered != nullptr &&
                              firstRecordBytes >= offered->data() &&
                              firstRecordBytes + span <= offered->data() + offered->size();
    // Everything that may throw comes first, so a failure leaves the table as it was.
    LargeBlock copy = span > 0 && !keepsOffered ? LargeBlock(span) : LargeBlock();
    // Reserving here keeps the later push_back from throwing after the sizes have changed.
    table_.recordTexts_.reserve(table_.recordTexts_.size() + 1);

    const auto rowsUsed = static_cast<std::size_t>(nextRow_ - table_.rows_.data());
    const auto nameBytesUsed = static_cast<std::size_t>(nextName_ - namesBase_);
    // Shrinking to the used counts drops the spare room that makeRoom added.
    table_.rows_.resize(rowsUsed);
    table_.marks_.resize(rowsUsed);
    table_.names_.resize(nameBytesUsed);
    table_.recordStarts_.resize(rowsUsed);
    if (span > 0) {
        if (keepsOffered) {
            table_.recordTexts_.push_back({std::move(*offered), firstRecordBytes, base});
            table_.offeredText_ = nullptr;
        } else {
            std::memcpy(copy.data(), firstRecordBytes, span);
            const char* bytes = copy.data();
            table_.recordTexts_.push_back({std::move(copy), bytes, base});
        }
    }
    // From places in the source to places in the table's line of records;
    // backwards, so that a row without a record takes the place of the next one
    // and the row before it still ends where it should.
    std::uint64_t next = end;
    for (std::size_t row = rowsUsed; row-- > firstRow_;) {
        RecordStart& start = table_.recordStarts_[row];
        const std::uint64_t offset = loadRecordStart(start);
        if (offset != kNoRecord) {
            // For example, with firstRecord_ 100 and base 500, a source offset of 130 becomes
            // place 530.
            next = base + (offset - firstRecord_);
        }
        // A row without a record takes the following row's start, which gives it an empty record.
        storeRecordStart(start, next);
    }
    table_.recordsEnd_ = end;
    finished_ = true;
}

void ItemTable::truncate(std::size_t rows) noexcept {
    if (rows >= rows_.size()) {
        return;
    }
    if (namesInRowOrder_) {
        // Only when names were stored in row order does the first dropped row's nameStart mark
        // where the kept names end. Otherwise names_ keeps all its bytes.
        names_.resize(rows_[rows].nameStart);
    }
    for (auto cell = customCells_.begin(); cell != customCells_.end();) {
        // Dividing a key by kItemColumnCount gives its row, so cells of dropped rows are erased.
        cell = cell->first / kItemColumnCount >= rows ? customCells_.erase(cell) : std::next(cell);
    }
    // The record line ends where the first dropped row began. Texts based at or past that point
    // are dropped.
    recordsEnd_ = recordStart(rows);
    while (!recordTexts_.empty() && recordTexts_.back().base >= recordsEnd_) {
        recordTexts_.pop_back();
    }
    rows_.resize(rows);
    marks_.resize(rows);
    recordStarts_.resize(rows);
}

void ItemTable::setCustomCell(std::size_t row, int column, std::string_view text) {
    customCells_[customKey(row, column)] = std::string(text);
    // The bit is never cleared here. It only means the map may hold cells of this row.
    marks_[row] |= kHasCustomCell;
}

void ItemTable::dropCustomCell(std::size_t row, int column) {
    // Checking the bit spares a hash lookup for rows that never had a custom cell.
    if ((marks_[row] & kHasCustomCell) != 0) {
        customCells_.erase(customKey(row, column));
    }
}

const std::string* ItemTable::customCell(std::size_t row, int column) const {
    if ((marks_[row] & kHasCustomCell) == 0) {
        return nullptr;
    }
    const auto found = customCells_.find(customKey(row, column));
    return found == customCells_.end() ? nullptr : &found->second;
}

void ItemTable::setCell(std::size_t row, int column, std::string_view text) {
    if (row >= rows_.size() || column < 0 || column >= kItemColumnCount) {
        return;
    }
    dropCustomCell(row, column);
    Row& target = rows_[row];
    if (column == NumberColumn) {
        // from_chars may have written a value before the trailing-byte check failed, so number is
        // reset. The text is kept as a custom cell, so "05" reads back as "05".
        if (!parsePlainNumber(text, target.number) || target.number == kNoNumber) {
            target.number = kNoNumber;
            setCustomCell(row, column, text);
        }
    } else if (column == NameColumn) {
        // This stays true only while every name set belongs to the last row, which truncate relies
        // on.
        namesInRowOrder_ = namesInRowOrder_ && row + 1 == rows_.size();
        if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
            namesInRowOrder_ = false;
            setCustomCell(row, column, text);
        } else {
            storeName(target, text);
        }
    } else {
        // The first mark column maps to bit 0, and each later column to the next bit.
        const auto bit = static_cast<std::uint8_t>(1u << (column - kFirstMarkColumn));
        if (text.empty()) {
            marks_[row] &= static_cast<std::uint8_t>(~bit);
        } else {
            marks_[row] |= bit;
            // Any non-empty text sets the bit. Text other than kMarkText is also kept verbatim.
            if (text != kMarkText) {
                setCustomCell(row, column, text);
            }
        }
    }
}

std::string ItemTable::cell(std::size_t row, int column) const {
    if (row >= rows_.size() || column < 0 || column >= kItemColumnCount) {
        return {};
    }
    if (const std::string* custom = customCell(row, column)) {
        return *custom;
    }
    switch (column) {
        case NumberColumn:
            return rows_[row].number == kNoNumber ? std::string() : decimal(rows_[row].number);
        case NameColumn:
            return std::string(name(row));
        default:
            return (marks_[row] & (1u << (column - kFirstMarkColumn))) != 0 ? std::string(kMarkText)
                                                                            : std::string();
    }
}

std::string_view ItemTable::name(std::size_t row) const {
    if (const std::string* custom = customCell(row, NameColumn)) {
        return *custom;
    }
    return nameBytes().substr(rows_[row].nameStart, rows_[row].nameLength);
}

void ItemTable::writePattern(std::size_t row, std::uint8_t pattern) {
    if ((marks_[row] & kHasCustomCell) != 0) {
        // writePattern replaces every mark bit, so custom texts in mark columns are dropped to
        // keep them from contradicting the bits.
        for (int column = kFirstMarkColumn; column < kItemColumnCount; ++column) {
            dropCustomCell(row, column);
        }
    }
    // Bits outside kMarkMask are kept.
    marks_[row] = static_cast<std::uint8_t>((marks_[row] & ~kMarkMask) | pattern);
}

void ItemTable::setMarkBits(std::size_t row, std::uint8_t bits) {
    if (row < rows_.size()) {
        writePattern(row, static_cast<std::uint8_t>(bits & kMarkMask));
    }
}

void ItemTable::applyLevel(MarkLevel level, MarkScope scope,
                           std::span<const std::size_t> selectedRows) {
    const std::uint8_t pattern = markPattern(level);
    if (scope == MarkScope::Selected) {
        for (std::size_t row : selectedRows) {
            if (row < rows_.size()) {
                writePattern(row, pattern);
            }
        }
        return;
    }
    // With no custom cells there is nothing to drop, so the bytes are written directly.
    if (customCells_.empty()) {
        for (std::uint8_t& bits : marks_) {
            bits = static_cast<std::uint8_t>((bits & ~kMarkMask) | pattern);
        }
        return;
    }
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        writePattern(row, pattern);
    }
}

std::string_view ItemTable::record(std::size_t row) const {
    if (row >= rows_.size()) {
        return {};
    }
    const std::uint64_t start = recordStart(row);
    const std::uint64_t next = row + 1 < rows_.size() ? recordStart(row + 1) : recordsEnd_;
    // A place span includes two line-end places. Start 10 with next 15 gives a 3-byte record,
    // while next 12 gives an empty one.
    if (next <= start + 2) {
        return {};
    }
    // recordTexts_ is pushed in increasing base order. The last text whose base is at or before
    // start holds the record.
    const auto text = std::upper_bound(
        recordTexts_.begin(), recordTexts_.end(), start,
        [](std::uint64_t offset, const RecordText& candidate) { return offset < candidate.base; });
    const RecordText& holder = *(text - 1);
    return {holder.bytes + (start - holder.base), static_cast<std::size_t>(next - 2 - start)};
}

std::size_t ItemTable::recordMemoryBytes() const {
    std::size_t bytes = recordStarts_.capacity() * sizeof(RecordStart) +
                        recordTexts_.capacity() * sizeof(RecordText);
    for (const RecordText& text : recordTexts_) {
        bytes += text.owner.size();
    }
    return bytes;
}

std::size_t ItemTable::memoryBytes() const {
    // Each map entry is estimated as a string plus three pointers, plus one pointer per bucket.
    return recordMemoryBytes() + names_.capacity() + rows_.capacity() * sizeof(Row) +
           marks_.capacity() + customCells_.size() * (sizeof(std::string) + 3 * sizeof(void*)) +
           customCells_.bucket_count() * sizeof(void*);
}

}  // namespace bestitem
