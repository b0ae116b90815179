#pragma once

#include <cstddef>
#include <cstdint>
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
    struct CustomCell {
        std::size_t row;
        int column;
        std::string text;
        bool operator==(const CustomCell&) const = default;
    };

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
    // The mark bits of the span's row `index` (0: its first row).
    std::uint8_t bitsOf(std::size_t index) const;
    const std::vector<CustomCell>& customs() const { return customs_; }
    // Whether any cell holds a mark.
    bool anyMarks() const;
    std::size_t memoryBytes() const;
    bool operator==(const MarkSnapshot& other) const;

private:
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    bool uniform_ = true;
    std::uint8_t pattern_ = 0;           // when uniform
    std::vector<std::uint8_t> nibbles_;  // two rows a byte, otherwise
    std::vector<CustomCell> customs_;
};

}  // namespace bestitem
