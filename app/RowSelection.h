#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "items/LargeMemory.h"

namespace bestitem {

// The rows selected in the list, a bit a row. A key reads it, a find or an
// import replaces it and the views draw from it, in time that grows with the
// rows and not with the number of separate runs a selection has: a million
// scattered rows cost what a million adjacent ones do.
class RowSelection {
public:
    enum class Change { Select, Deselect, Toggle };

    bool contains(std::size_t row) const {
        const std::size_t word = row / 64;
        return word < bits_.size() && ((bits_[word] >> (row % 64)) & 1) != 0;
    }
    bool empty() const;
    std::size_t count() const;
    std::optional<std::size_t> first() const;
    // Every selected row, ascending.
    LargeVector<std::size_t> rows() const;

    void clear();
    // Rows [first, last].
    void change(std::size_t first, std::size_t last, Change how);
    // Makes these rows, ascending, the selection.
    void assign(std::span<const std::size_t> rows);
    // Rows [first, last] as they are in `other`.
    void copyRange(const RowSelection& other, std::size_t first, std::size_t last);

    bool operator==(const RowSelection& other) const;

private:
    void growTo(std::size_t words);

    std::vector<std::uint64_t> bits_;
};

}  // namespace bestitem
