#include "app/MarkHistory.h"

#include <algorithm>
#include <new>

namespace bestitem {

MarkSnapshot MarkSnapshot::take(const ItemTable& table, RowSpan rows) {
    return take(table, rows, {}, 0);
}

MarkSnapshot MarkSnapshot::take(const ItemTable& table, RowSpan rows,
                                std::span<const std::uint8_t> replacement, std::uint8_t keep) {
    MarkSnapshot snapshot;
    rows.end = std::min(rows.end, table.rowCount());
    if (rows.first >= rows.end) {
        return snapshot;
    }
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
    while (row < rows.end && bitsAt(row) == snapshot.pattern_) {
        ++row;
    }
    if (row < rows.end) {
        snapshot.uniform_ = false;
        snapshot.nibbles_.assign((snapshot.count_ + 1) / 2, 0);
        for (std::size_t index = 0; index < snapshot.count_; ++index) {
            const std::uint8_t bits = bitsAt(rows.first + index);
            snapshot.nibbles_[index / 2] |= static_cast<std::uint8_t>(bits << (index % 2 * 4));
        }
    }
    for (row = rows.first; row < rows.end; ++row) {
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
    for (const CustomCell& cell : customs_) {
        table.setCell(cell.row, cell.column, cell.text);
    }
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

void MarkHistory::record(std::string label, MarkSnapshot before, MarkSnapshot after) noexcept {
    if (before == after) {
        return;
    }
    while (steps_.size() > applied_) {
        bytes_ -= steps_.back().bytes;
        steps_.pop_back();
    }
    const std::size_t bytes =
        sizeof(Step) + label.capacity() + before.memoryBytes() + after.memoryBytes();
    try {
        steps_.push_back(
            Step{std::move(label), std::move(before), std::move(after), nextId_, bytes});
    } catch (const std::bad_alloc&) {
        // Undo could not step over the change: nothing before it may be undone.
        steps_.clear();
        applied_ = 0;
        bytes_ = 0;
        baseState_ = nextId_++;
        return;
    }
    ++nextId_;
    bytes_ += bytes;
    ++applied_;
    while (steps_.size() > 1 && (steps_.size() > maxSteps_ || bytes_ > maxBytes_)) {
        baseState_ = steps_.front().id;
        bytes_ -= steps_.front().bytes;
        steps_.pop_front();
        --applied_;
    }
}

std::optional<RowSpan> MarkHistory::undo(ItemTable& table) {
    if (applied_ == 0) {
        return std::nullopt;
    }
    const Step& step = steps_[--applied_];
    step.before.restore(table);
    return step.before.rows();
}

std::optional<RowSpan> MarkHistory::redo(ItemTable& table) {
    if (applied_ == steps_.size()) {
        return std::nullopt;
    }
    const Step& step = steps_[applied_++];
    step.after.restore(table);
    return step.after.rows();
}

const std::string* MarkHistory::undoLabel() const {
    return applied_ == 0 ? nullptr : &steps_[applied_ - 1].label;
}

const std::string* MarkHistory::redoLabel() const {
    return applied_ == steps_.size() ? nullptr : &steps_[applied_].label;
}

std::uint64_t MarkHistory::state() const {
    return applied_ == 0 ? baseState_ : steps_[applied_ - 1].id;
}

}  // namespace bestitem
