#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "items/ItemTable.h"

namespace bestitem {

// The rows of a table by name, for finding every row whose name equals a given
// name byte for byte. Four bytes a slot at half load plus four a row.
class NameIndex {
public:
    explicit NameIndex(const ItemTable& table);

    static constexpr std::uint32_t kNone = 0;

    // The first row (+1) with this name, or kNone; then nextRow gives the others.
    std::uint32_t firstRow(std::string_view name) const;
    std::uint32_t nextRow(std::uint32_t row) const { return nextSame_[row - 1]; }

private:
    static std::uint64_t hash(std::string_view bytes);

    const ItemTable& table_;
    std::vector<std::uint32_t> slots_;     // row + 1 of the first row of a name, or kNone
    std::vector<std::uint32_t> nextSame_;  // row + 1 of the next row of the same name
    std::uint64_t mask_ = 0;
};

}  // namespace bestitem
