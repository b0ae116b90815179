#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "items/ItemTable.h"
#include "items/LargeMemory.h"

namespace bestitem {

// The rows of a table by name, for finding every row whose name equals a given
// name byte for byte, in row order. Four bytes a slot at half load; rows that
// share a name with an earlier row are chained to the next of their name,
// eight bytes each while they are few, four bytes a row of the table once
// they are many, so that following a chain is never slow. A slot keeps the row
// and, in the bits the row does not need, part of the name's hash, so that most
// slots of other names are passed without reading a name.
class NameIndex {
public:
    explicit NameIndex(const ItemTable& table);

    static constexpr std::uint32_t kNone = 0;

    // The first row (+1) with this name, or kNone; then nextRow gives the others.
    std::uint32_t firstRow(std::string_view name) const;
    std::uint32_t nextRow(std::uint32_t row) const;
    bool hasSharedNames() const { return !next_.empty() || !nextSame_.empty(); }
    // firstRow for many names at once: the lookups overlap their waits for
    // memory, several times faster than one by one on a big table.
    void firstRows(std::span<const std::string_view> names, std::span<std::uint32_t> rows) const;

private:
    static std::uint64_t hash(std::string_view bytes);
    void insert(std::size_t row, std::uint64_t hashed);
    std::uint32_t firstRowFrom(std::string_view name, std::uint64_t hashed) const;
    std::uint64_t slotOf(std::uint64_t hashed) const { return hashed & mask_; }
    std::uint32_t tagOf(std::uint64_t hashed) const {
        return static_cast<std::uint32_t>(hashed >> 40) & tagMask_;
    }
    // The row (+1) a slot holds when its tag agrees, kNone for an empty slot and
    // kOther for a slot of another name.
    static constexpr std::uint32_t kOther = 0xFFFFFFFF;
    std::uint32_t rowIn(std::uint32_t held, std::uint32_t tag) const {
        if (held == kNone) {
            return kNone;
        }
        return (held >> rowBits_) == tag ? held & rowMask_ : kOther;
    }

    const ItemTable& table_;
    LargeVector<std::uint32_t> slots_;  // tag and row + 1 of a name's first row, or kNone
    // (row + 1, row + 1 of the next row of the same name), ascending by row;
    // or, when many rows share names, the next row (+1) by row in next_.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> nextSame_;
    LargeVector<std::uint32_t> next_;
    std::uint64_t mask_ = 0;
    unsigned rowBits_ = 32;
    std::uint32_t rowMask_ = 0xFFFFFFFF;
    std::uint32_t tagMask_ = 0;
};

}  // namespace bestitem
