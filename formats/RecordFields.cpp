#include "formats/RecordFields.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bestitem {
namespace {

constexpr std::size_t kBlock = 64;

struct BlockBits {
    std::uint64_t high;
    std::uint64_t semicolons;
};

#if defined(__SSE2__)
inline BlockBits chunkBits(__m128i bytes) {
    const __m128i semicolon = _mm_set1_epi8(';');
    return {static_cast<std::uint32_t>(_mm_movemask_epi8(bytes)),
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, semicolon)))};
}
#endif

// The bits of the `size` bytes at `block` (at most 64) of a text that starts at
// `text`; nothing outside the text is read. A last chunk of fewer than sixteen
// bytes is read as the sixteen bytes that end where the text ends, when the
// text has them, rather than copied out.
inline BlockBits bitsOf(const char* text, const char* block, std::size_t size) {
    BlockBits bits{0, 0};
#if defined(__SSE2__)
    if (size == kBlock) {  // most blocks: four chunks, unrolled
        BlockBits chunks[4];
        for (std::size_t part = 0; part < 4; ++part) {
            chunks[part] =
                chunkBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part)));
        }
        return {chunks[0].high | chunks[1].high << 16 | chunks[2].high << 32 | chunks[3].high << 48,
                chunks[0].semicolons | chunks[1].semicolons << 16 | chunks[2].semicolons << 32 |
                    chunks[3].semicolons << 48};
    }
    std::size_t part = 0;
    for (; part * 16 + 16 <= size; ++part) {
        const BlockBits chunk =
            chunkBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part)));
        bits.high |= chunk.high << (16 * part);
        bits.semicolons |= chunk.semicolons << (16 * part);
    }
    const std::size_t rest = size - part * 16;
    if (rest > 0) {
        BlockBits chunk;
        const char* const end = block + size;
        if (end - text >= 16) {
            chunk = chunkBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16)));
            chunk.high >>= 16 - rest;
            chunk.semicolons >>= 16 - rest;
        } else {
            alignas(16) char last[16] = {};
            std::memcpy(last, block + part * 16, rest);
            chunk = chunkBits(_mm_load_si128(reinterpret_cast<const __m128i*>(last)));
        }
        bits.high |= chunk.high << (16 * part);
        bits.semicolons |= chunk.semicolons << (16 * part);
    }
#else
    (void)text;
    for (std::size_t at = 0; at < size; ++at) {
        const auto byte = static_cast<unsigned char>(block[at]);
        bits.high |= std::uint64_t{byte >= 0x80} << at;
        bits.semicolons |= std::uint64_t{byte == ';'} << at;
    }
#endif
    return bits;
}

// The bytes of a block that are the second byte of a pair, from the bits of its
// high bytes: a run of high bytes pairs up from its start, and a pair's second
// byte is whatever follows a first. `carry` says whether the block's first byte
// is a second byte, and takes that on to the next block. This is the way JSON
// scanners find escaped characters after runs of backslashes: adding the bits
// of the runs that start at odd places makes their parities line up.
std::uint64_t secondBytes(std::uint64_t high, std::uint64_t& carry) {
    constexpr std::uint64_t kEvenBits = 0x5555555555555555;
    high &= ~carry;
    const std::uint64_t followsHigh = high << 1 | carry;
    const std::uint64_t oddStarts = high & ~kEvenBits & ~followsHigh;
    const std::uint64_t sum = oddStarts + high;
    carry = sum < high ? 1 : 0;
    return (kEvenBits ^ (sum << 1)) & followsHigh;
}

// Calls visit(position) for every ";" the byte-pair scan of the record visits,
// in order, while it returns true. Sixty-four bytes a step.
template <class Visit>
void forEachSemicolon(TextView record, Visit&& visit) {
    std::uint64_t carry = 0;
    for (std::size_t at = 0; at < record.size(); at += kBlock) {
        const BlockBits bits =
            bitsOf(record.data(), record.data() + at, std::min(kBlock, record.size() - at));
        for (std::uint64_t visited = bits.semicolons & ~secondBytes(bits.high, carry); visited != 0;
             visited &= visited - 1) {
            if (!visit(at + static_cast<std::size_t>(std::countr_zero(visited)))) {
                return;
            }
        }
    }
}

}  // namespace

std::size_t splitFields(TextView record, std::span<TextView> fields) {
    const std::size_t wanted = fields.size();
    std::size_t closed = 0;  // fields ended by a ";"
    std::size_t start = 0;
    if (wanted > 0 && !record.empty()) {
        forEachSemicolon(record, [&](std::size_t position) {
            fields[closed++] = record.substr(start, position - start);
            start = position + 1;
            return closed < wanted;
        });
    }
    std::size_t count = closed;
    if (closed < wanted && !record.empty()) {
        fields[count++] = record.substr(start);
        if (closed < 2 && count == 2) {
            fields[1] = {};  // a name needs its closing ";"
        }
    }
    std::fill(fields.begin() + static_cast<std::ptrdiff_t>(count), fields.end(), TextView());
    return count;
}

TextView recordField(TextView record, std::size_t number) {
    if (number == 0 || record.empty()) {
        return {};
    }
    std::size_t seen = 0;
    std::size_t start = 0;
    std::size_t end = TextView::npos;
    forEachSemicolon(record, [&](std::size_t position) {
        if (++seen == number) {
            end = position;
            return false;
        }
        start = position + 1;
        return true;
    });
    if (end != TextView::npos) {
        return record.substr(start, end - start);
    }
    // Not closed by a ";": the record's last field, unless it is the name.
    return seen + 1 == number && number != 2 ? record.substr(start) : TextView();
}

FieldCursor::FieldCursor(std::size_t highestField)
    : ends_(1 + highestField, SIZE_MAX), capacity_(highestField) {}

// Takes every ";" of a block at once: asking for one field more then costs no
// call, and the loop over the bits is short.
void FieldCursor::scanFor(std::size_t semicolons) {
    const std::size_t capacity = capacity_;  // a local too: `ends` holds the same type
    const std::size_t wanted = std::min(semicolons, capacity);
    std::size_t* const ends = ends_.data();
    std::size_t found = semicolons_;
    std::uint64_t pending = pending_;
    std::size_t blockStart = blockStart_;  // a local: the stores to `ends` may not touch it
    while (found < wanted) {
        if (pending == 0) {
            if (nextBlock_ >= record_.size()) {
                finished_ = true;
                break;
            }
            const BlockBits bits = bitsOf(record_.data(), record_.data() + nextBlock_,
                                          std::min(kBlock, record_.size() - nextBlock_));
            pending = bits.semicolons & ~secondBytes(bits.high, carry_);
            blockStart = nextBlock_;
            nextBlock_ += kBlock;
        }
        for (; pending != 0 && found < capacity; pending &= pending - 1) {
            ends[++found] = blockStart + static_cast<unsigned>(std::countr_zero(pending));
        }
    }
    if (found == capacity) {
        // Nothing past the highest field is ever asked for.
        finished_ = true;
    }
    semicolons_ = found;
    pending_ = pending;
    blockStart_ = blockStart;
}

std::size_t countFields(TextView record) {
    std::size_t semicolons = 0;
    forEachSemicolon(record, [&](std::size_t) {
        ++semicolons;
        return true;
    });
    return record.empty() ? 0 : semicolons + 1;
}

}  // namespace bestitem
