#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "items/ItemTable.h"
#include "items/MarkSnapshot.h"

namespace bestitem {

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
