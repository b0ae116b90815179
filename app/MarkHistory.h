#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "items/ItemTable.h"

namespace bestitem {

// Rows [first, end) of the table.
struct RowSpan {
    std::size_t first = 0;
    std::size_t end = 0;
    bool operator==(const RowSpan&) const = default;
};

// The four mark cells of a span of rows, exactly as they were: four bits a row
// (one pattern for a span whose rows all agree), and the texts of the cells
// that held something other than "√".
class MarkSnapshot {
public:
    MarkSnapshot() = default;
    static MarkSnapshot take(const ItemTable& table, RowSpan rows);
    // The span as it will be once these mark bits (indexed by row; `keep`: the
    // row stays as it is) are written into it.
    static MarkSnapshot take(const ItemTable& table, RowSpan rows,
                             std::span<const std::uint8_t> replacement, std::uint8_t keep);
    // Rows whose four mark cells are all empty, as rows are when appended.
    static MarkSnapshot cleared(RowSpan rows);
    void restore(ItemTable& table) const;

    RowSpan rows() const { return {first_, first_ + count_}; }
    std::size_t memoryBytes() const;
    bool operator==(const MarkSnapshot& other) const;

private:
    struct CustomCell {
        std::size_t row;
        int column;
        std::string text;
        bool operator==(const CustomCell&) const = default;
    };
    std::uint8_t bitsOf(std::size_t index) const;

    std::size_t first_ = 0;
    std::size_t count_ = 0;
    bool uniform_ = true;
    std::uint8_t pattern_ = 0;           // when uniform
    std::vector<std::uint8_t> nibbles_;  // two rows a byte, otherwise
    std::vector<CustomCell> customs_;
};

// Undo and redo of changes of marks. A step keeps the cells of the rows it
// touched before and after the change; loads are no steps (rows are only ever
// appended, so every step stays valid). Bounded: the oldest steps go first.
class MarkHistory {
public:
    static constexpr std::size_t kDefaultMaxSteps = 100;
    static constexpr std::size_t kDefaultMaxBytes = std::size_t{256} << 20;

    explicit MarkHistory(std::size_t maxSteps = kDefaultMaxSteps,
                         std::size_t maxBytes = kDefaultMaxBytes)
        : maxSteps_(maxSteps), maxBytes_(maxBytes) {}

    // Records a change already made; the steps that could be redone are dropped.
    // A change that changed nothing is no step. Never throws: when memory runs
    // out the whole history is let go, since a step is missing from it.
    void record(std::string label, MarkSnapshot before, MarkSnapshot after) noexcept;

    // The rows whose marks went back or forth; nothing when there is no step.
    std::optional<RowSpan> undo(ItemTable& table);
    std::optional<RowSpan> redo(ItemTable& table);
    const std::string* undoLabel() const;
    const std::string* redoLabel() const;

    // Names the marks' state: equal values, equal marks (saving remembers it).
    std::uint64_t state() const;
    std::size_t stepCount() const { return steps_.size(); }
    std::size_t memoryBytes() const { return bytes_; }

private:
    struct Step {
        std::string label;
        MarkSnapshot before;
        MarkSnapshot after;
        std::uint64_t id;
        std::size_t bytes;
    };

    std::size_t maxSteps_;
    std::size_t maxBytes_;
    std::deque<Step> steps_;
    std::size_t applied_ = 0;  // steps_[0, applied_) are in effect
    std::uint64_t nextId_ = 1;
    std::uint64_t baseState_ = 0;  // the state before steps_[0]
    std::size_t bytes_ = 0;
};

}  // namespace bestitem
