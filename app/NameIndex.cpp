#include "app/NameIndex.h"

#include <bit>

namespace bestitem {

std::uint64_t NameIndex::hash(std::string_view bytes) {
    std::uint64_t value = 0xCBF29CE484222325ull;  // FNV-1a
    for (char byte : bytes) {
        value = (value ^ static_cast<unsigned char>(byte)) * 0x100000001B3ull;
    }
    return value ^ (value >> 29);
}

NameIndex::NameIndex(const ItemTable& table) : table_(table) {
    const std::size_t rows = table.rowCount();
    slots_.assign(std::bit_ceil(std::max<std::size_t>(rows * 2, 16)), kNone);
    nextSame_.assign(rows, kNone);
    mask_ = slots_.size() - 1;
    // Backwards, so that each name's chain runs in row order.
    for (std::size_t row = rows; row-- > 0;) {
        const std::string_view name = table.name(row);
        for (std::uint64_t slot = hash(name) & mask_;; slot = (slot + 1) & mask_) {
            const std::uint32_t held = slots_[slot];
            if (held == kNone) {
                slots_[slot] = static_cast<std::uint32_t>(row + 1);
                break;
            }
            if (table.name(held - 1) == name) {
                nextSame_[row] = held;
                slots_[slot] = static_cast<std::uint32_t>(row + 1);
                break;
            }
        }
    }
}

std::uint32_t NameIndex::firstRow(std::string_view name) const {
    for (std::uint64_t slot = hash(name) & mask_;; slot = (slot + 1) & mask_) {
        const std::uint32_t held = slots_[slot];
        if (held == kNone || table_.name(held - 1) == name) {
            return held;
        }
    }
}

}  // namespace bestitem
