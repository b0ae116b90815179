/*
 * Indexes an ItemTable's rows by name in an open-addressing hash table of each name's first row,
 * and chains each row to the next row with the same name. A 32-bit slot packs row + 1 in its low
 * rowBits_ bits and hash bits above them; probing compares those bits before reading a name. The
 * constructor inserts rows from last to first, so a repeated name's earlier row displaces the
 * later one and records the link. firstRows and firstRow probe the same way, and nextRow walks the
 * chain.
 */
#include "app/NameIndex.h"

#include <algorithm>
#include <bit>

namespace bestitem {
namespace {

// This many lookups or inserts are in flight at once; it also sizes the hash arrays on the stack.
constexpr std::size_t kBatch = 64;

}  // namespace

std::uint64_t NameIndex::hash(std::string_view bytes) {
    std::uint64_t value = 0xCBF29CE484222325ull;  // FNV-1a
    for (char byte : bytes) {
        value = (value ^ static_cast<unsigned char>(byte)) * 0x100000001B3ull;
    }
    // In the multiply, the low bits depend only on low input bits. Folding the high bits down
    // spreads them into the low bits that choose the slot.
    return value ^ (value >> 29);
}

NameIndex::NameIndex(const ItemTable& table) : table_(table) {
    const std::size_t rows = table.rowCount();
    // The table has at least twice as many slots as rows, rounded up to a power of two, so probing
    // always meets an empty slot; for example, 1,000 rows give 2,048 slots and mask 2,047.
    slots_.assign(std::bit_ceil(std::max<std::size_t>(rows * 2, 16)), kNone);
    mask_ = slots_.size() - 1;
    // These are just enough bits for any row + 1: 1,000 rows need 10, leaving 22 tag bits. At 32
    // bits, the defaults keep the whole word for the row and no tag.
    rowBits_ = static_cast<unsigned>(std::bit_width(rows));
    if (rowBits_ < 32) {
        rowMask_ = (std::uint32_t{1} << rowBits_) - 1;
        tagMask_ = (std::uint32_t{1} << (32 - rowBits_)) - 1;
    }
    // Backwards, so that each name's chain runs in row order; the slots of a
    // batch of rows are fetched ahead, so their waits for memory overlap.
    // The chains are looked up by row afterwards.
    std::uint64_t hashes[kBatch];
    for (std::size_t end = rows; end > 0;) {
        const std::size_t count = std::min(kBatch, end);
        for (std::size_t i = 0; i < count; ++i) {
            hashes[i] = hash(table.name(end - 1 - i));
            __builtin_prefetch(&slots_[slotOf(hashes[i])], 1);
        }
        for (std::size_t i = 0; i < count; ++i) {
            insert(end - 1 - i, hashes[i]);
        }
        end -= count;
    }
    // When more than one row in eight is chained, the index switches to the dense array; for
    // example, 800 rows with 101 chained rows switch. Otherwise the pairs, appended from last row
    // to first, are reversed into the ascending order that nextRow's binary search needs.
    if (nextSame_.size() * 8 > rows) {
        next_.assign(rows, kNone);
        for (const auto& [row, next] : nextSame_) {
            next_[row - 1] = next;
        }
        nextSame_ = {};
    } else {
        std::reverse(nextSame_.begin(), nextSame_.end());
    }
}

void NameIndex::insert(std::size_t row, std::uint64_t hashed) {
    const std::uint32_t tag = tagOf(hashed);
    const std::string_view name = table_.name(row);
    for (std::uint64_t slot = slotOf(hashed);; slot = (slot + 1) & mask_) {
        const std::uint32_t held = rowIn(slots_[slot], tag);
        // The probe stops at an empty slot or at this name's slot; a load of at most one half
        // keeps it finite.
        if (held == kNone || (held != kOther && table_.name(held - 1) == name)) {
            if (held != kNone) {
                // Rows arrive backwards, so the slot's row is the next row of this name, and this
                // row takes the slot.
                nextSame_.emplace_back(static_cast<std::uint32_t>(row + 1), held);
            }
            // The % 32 keeps the shift below 32 when rowBits_ is 32 and the tag is zero.
            slots_[slot] = (tag << rowBits_ % 32) | static_cast<std::uint32_t>(row + 1);
            return;
        }
    }
}

void NameIndex::firstRows(std::span<const std::string_view> names,
                          std::span<std::uint32_t> rows) const {
    std::uint64_t hashes[kBatch];
    // Each pass touches memory for the whole batch before the next pass needs it: slot, then row,
    // then name, then the full probe. Only the home slot is fetched ahead.
    for (std::size_t start = 0; start < names.size(); start += kBatch) {
        const std::size_t count = std::min(kBatch, names.size() - start);
        for (std::size_t i = 0; i < count; ++i) {
            hashes[i] = hash(names[start + i]);
            __builtin_prefetch(&slots_[slotOf(hashes[i])]);
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t held = rowIn(slots_[slotOf(hashes[i])], tagOf(hashes[i]));
            if (held != kNone && held != kOther) {
                table_.prefetchRow(held - 1);
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t held = rowIn(slots_[slotOf(hashes[i])], tagOf(hashes[i]));
            if (held != kNone && held != kOther) {
                table_.prefetchName(held - 1);
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            // rows must have room for at least names.size() results.
            rows[start + i] = firstRowFrom(names[start + i], hashes[i]);
        }
    }
}

std::uint32_t NameIndex::nextRow(std::uint32_t row) const {
    if (!next_.empty()) {
        // Rows count from 1, as firstRow returns them; kNone means the row is the last of its
        // name.
        return next_[row - 1];
    }
    const auto found = std::lower_bound(nextSame_.begin(), nextSame_.end(), row,
                                        [](const std::pair<std::uint32_t, std::uint32_t>& entry,
                                           std::uint32_t wanted) { return entry.first < wanted; });
    return found != nextSame_.end() && found->first == row ? found->second : kNone;
}

std::uint32_t NameIndex::firstRow(std::string_view name) const {
    return firstRowFrom(name, hash(name));
}

std::uint32_t NameIndex::firstRowFrom(std::string_view name, std::uint64_t hashed) const {
    const std::uint32_t tag = tagOf(hashed);
    for (std::uint64_t slot = slotOf(hashed);; slot = (slot + 1) & mask_) {
        const std::uint32_t held = rowIn(slots_[slot], tag);
        if (held == kNone || (held != kOther && table_.name(held - 1) == name)) {
            // Never kOther, since such slots are passed over, so the result is kNone or the first
            // row + 1.
            return held;
        }
    }
}

}  // namespace bestitem
