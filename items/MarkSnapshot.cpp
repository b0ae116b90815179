/*
 * Captures a span of rows' mark bits so that restore() can write them back. take() reads each
 * row's bits, which a replacement array may override, and keeps one pattern when all rows agree;
 * otherwise it packs two rows per byte. Kept-aside mark texts are saved apart and rewritten after
 * the bits.
 */
#include "items/MarkSnapshot.h"

#include <algorithm>

namespace bestitem {

MarkSnapshot MarkSnapshot::take(const ItemTable& table, RowSpan rows) {
    return take(table, rows, {}, 0);
}

MarkSnapshot MarkSnapshot::take(const ItemTable& table, RowSpan rows,
                                std::span<const std::uint8_t> replacement, std::uint8_t keep) {
    MarkSnapshot snapshot;
    // Rows past the table are dropped; an empty or inverted span gives a snapshot of no rows.
    rows.end = std::min(rows.end, table.rowCount());
    if (rows.first >= rows.end) {
        return snapshot;
    }
    // An entry equal to `keep`, or a row beyond the array, takes the table's own bits.
    const auto replaced = [&](std::size_t row) {
        return row < replacement.size() && replacement[row] != keep;
    };
    const auto bitsAt = [&](std::size_t row) {
        return replaced(row) ? replacement[row] : table.markBits(row);
    };
    snapshot.first_ = rows.first;
    snapshot.count_ = rows.end - rows.first;
    snapshot.pattern_ = bitsAt(rows.first);
    std::size_t row = rows.first;
    // Stops at the first row whose bits differ from the first row's; reaching the end keeps the
    // single pattern.
    while (row < rows.end && bitsAt(row) == snapshot.pattern_) {
        ++row;
    }
    if (row < rows.end) {
        snapshot.uniform_ = false;
        // Index i goes into byte i / 2, in the low nibble when i is even: 3 rows take 2 bytes, and
        // row first + 1 lands in bits 4 to 7 of byte 0.
        snapshot.nibbles_.assign((snapshot.count_ + 1) / 2, 0);
        for (std::size_t index = 0; index < snapshot.count_; ++index) {
            const std::uint8_t bits = bitsAt(rows.first + index);
            snapshot.nibbles_[index / 2] |= static_cast<std::uint8_t>(bits << (index % 2 * 4));
        }
    }
    for (row = rows.first; row < rows.end; ++row) {
        // A replaced row's cells follow its replacement bits, so its table texts are not saved.
        if (!table.hasCustomCells(row) || replaced(row)) {
            continue;
        }
        for (int column = kFirstMarkColumn; column < kItemColumnCount; ++column) {
            std::string text = table.cell(row, column);
            if (!text.empty() && text != kMarkText) {
                snapshot.customs_.push_back({row, column, std::move(text)});
            }
        }
    }
    return snapshot;
}

MarkSnapshot MarkSnapshot::cleared(RowSpan rows) {
    MarkSnapshot snapshot;
    // No table is read and the span is not clamped.
    if (rows.first < rows.end) {
        snapshot.first_ = rows.first;
        snapshot.count_ = rows.end - rows.first;
    }
    return snapshot;
}

std::uint8_t MarkSnapshot::bitsOf(std::size_t index) const {
    if (uniform_) {
        return pattern_;
    }
    return static_cast<std::uint8_t>((nibbles_[index / 2] >> (index % 2 * 4)) & 0x0F);
}

void MarkSnapshot::restore(ItemTable& table) const {
    for (std::size_t index = 0; index < count_; ++index) {
        table.setMarkBits(first_ + index, bitsOf(index));
    }
    // Custom texts go in after the bits, because setMarkBits overwrites every mark cell with "√"
    // or empty.
    for (const CustomCell& cell : customs_) {
        table.setCell(cell.row, cell.column, cell.text);
    }
}

bool MarkSnapshot::anyMarks() const {
    if (!customs_.empty() || (uniform_ && pattern_ != 0)) {
        return true;
    }
    return std::any_of(nibbles_.begin(), nibbles_.end(), [](std::uint8_t two) { return two != 0; });
}

std::size_t MarkSnapshot::memoryBytes() const {
    std::size_t bytes = sizeof(*this) + nibbles_.capacity();
    for (const CustomCell& cell : customs_) {
        bytes += sizeof(cell) + cell.text.capacity();
    }
    return bytes;
}

bool MarkSnapshot::operator==(const MarkSnapshot& other) const {
    if (first_ != other.first_ || count_ != other.count_ || customs_ != other.customs_) {
        return false;
    }
    if (uniform_ && other.uniform_) {
        return pattern_ == other.pattern_;
    }
    if (!uniform_ && !other.uniform_) {
        return nibbles_ == other.nibbles_;
    }
    return false;  // one span agrees throughout, the other does not
}

}  // namespace bestitem
