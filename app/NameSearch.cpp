#include "app/NameSearch.h"

#include <algorithm>
#include <cstring>

#include "formats/TextBytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bestitem {
namespace {

// Calls found(offset) for every place where `needle` (two bytes or more) stands
// in `text`, in order: candidates are where its first and last bytes stand the
// right distance apart, sixteen places a step.
template <class Found>
void forEachPlace(std::string_view text, std::string_view needle, Found found) {
    const std::size_t length = needle.size();
    if (length > text.size()) {
        return;
    }
    const std::size_t lastStart = text.size() - length;
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    for (; at + 16 <= lastStart + 1; at += 16) {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i tails =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + length - 1));
        auto candidates = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
        while (candidates != 0) {
            const std::size_t place = at + static_cast<std::size_t>(__builtin_ctz(candidates));
            if (std::memcmp(text.data() + place + 1, needle.data() + 1, length - 2) == 0) {
                found(place);
            }
            candidates &= candidates - 1;
        }
    }
#endif
    for (; at <= lastStart; ++at) {
        if (std::memcmp(text.data() + at, needle.data(), length) == 0) {
            found(at);
        }
    }
}

}  // namespace

LargeVector<std::size_t> rowsMatching(const ItemTable& table, const NameMatcher& matcher) {
    LargeVector<std::size_t> rows;
    const std::size_t count = table.rowCount();
    const std::string_view needle = matcher.literalBytes();
    if (needle.size() < 2 || !table.namesInRowOrder()) {
        for (std::size_t row = 0; row < count; ++row) {
            if (matcher.matches(table.name(row))) {
                rows.push_back(row);
            }
        }
        return rows;
    }
    // Hits come in the order of the names; the row of each is found by galloping
    // on from the row of the last one: the first row whose name ends behind it.
    const std::string_view names = table.nameBytes();
    std::size_t row = 0;
    forEachPlace(names, needle, [&](std::size_t place) {
        const std::uint64_t end = place + needle.size();
        if (row < count && table.nameEnd(row) < end) {
            std::size_t step = 1;
            std::size_t low = row;  // ends before the hit
            while (low + step < count && table.nameEnd(low + step) < end) {
                low += step;
                step *= 2;
            }
            std::size_t high = std::min(low + step, count);  // ends behind it, or the end
            while (high - low > 1) {
                const std::size_t middle = low + (high - low) / 2;
                (table.nameEnd(middle) < end ? low : high) = middle;
            }
            row = high;
        }
        if (row == count || table.nameOffset(row) > place ||
            (!rows.empty() && rows.back() == row)) {
            return;  // across two names, in bytes of no name, or a second hit in a name
        }
        const std::uint64_t start = table.nameOffset(row);
        const std::string_view name = names.substr(start, table.nameEnd(row) - start);
        if (isCharacterStart(name, 0, place - start)) {
            rows.push_back(row);
        }
    });
    return rows;
}

}  // namespace bestitem
