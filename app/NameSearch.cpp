#include "app/NameSearch.h"

#include <algorithm>
#include <cstring>

#include "formats/TextBytes.h"

#if defined(__x86_64__) || defined(_M_X64)
#define BESTITEM_X86 1
#include <immintrin.h>
#endif

namespace bestitem {
namespace {

// Each forEachPlace calls found(offset) for every place where `needle` (two
// bytes or more) stands in `text`, in order. The scalar one looks for the first
// byte and compares the rest.
template <class Found>
void forEachPlaceScalar(std::string_view text, std::string_view needle, Found&& found) {
    const std::size_t length = needle.size();
    if (length > text.size()) {
        return;
    }
    const char* const data = text.data();
    const std::size_t lastStart = text.size() - length;
    for (std::size_t at = 0; at <= lastStart;) {
        const void* hit = std::memchr(data + at, needle.front(), lastStart - at + 1);
        if (hit == nullptr) {
            return;
        }
        const std::size_t place = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        if (std::memcmp(data + place + 1, needle.data() + 1, length - 1) == 0) {
            found(place);
        }
        at = place + 1;
    }
}

// The vector ones take as candidates the places where the needle's first and
// last bytes stand the right distance apart, a register's width of places a
// step, and compare the bytes between; the last places go the scalar way.
#if BESTITEM_X86
template <class Found>
void forEachPlaceSse2(std::string_view text, std::string_view needle, Found&& found) {
    const std::size_t length = needle.size();
    if (length > text.size()) {
        return;
    }
    const char* const data = text.data();
    const std::size_t places = text.size() - length + 1;
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    std::size_t at = 0;
    for (; at + 16 <= places; at += 16) {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i tails =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + length - 1));
        auto candidates = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
        for (; candidates != 0; candidates &= candidates - 1) {
            const std::size_t place = at + static_cast<std::size_t>(__builtin_ctz(candidates));
            if (std::memcmp(data + place + 1, needle.data() + 1, length - 2) == 0) {
                found(place);
            }
        }
    }
    forEachPlaceScalar(text.substr(at), needle, [&](std::size_t place) { found(at + place); });
}

template <class Found>
__attribute__((target("avx2,bmi"))) void forEachPlaceAvx2(std::string_view text,
                                                          std::string_view needle, Found&& found) {
    const std::size_t length = needle.size();
    if (length > text.size()) {
        return;
    }
    const char* const data = text.data();
    const std::size_t places = text.size() - length + 1;
    const __m256i first = _mm256_set1_epi8(needle.front());
    const __m256i last = _mm256_set1_epi8(needle.back());
    std::size_t at = 0;
    for (; at + 32 <= places; at += 32) {
        const __m256i heads = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
        const __m256i tails =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + length - 1));
        auto candidates = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(heads, first), _mm256_cmpeq_epi8(tails, last))));
        for (; candidates != 0; candidates &= candidates - 1) {
            const std::size_t place = at + static_cast<std::size_t>(__builtin_ctz(candidates));
            if (std::memcmp(data + place + 1, needle.data() + 1, length - 2) == 0) {
                found(place);
            }
        }
    }
    forEachPlaceScalar(text.substr(at), needle, [&](std::size_t place) { found(at + place); });
}
#endif

template <class Found>
void forEachPlace(VectorPath path, std::string_view text, std::string_view needle, Found found) {
    switch (usableVectorPath(path)) {
#if BESTITEM_X86
        case VectorPath::Avx2:
            forEachPlaceAvx2(text, needle, found);
            return;
        case VectorPath::Sse2:
            forEachPlaceSse2(text, needle, found);
            return;
#endif
        default:
            forEachPlaceScalar(text, needle, found);
    }
}

}  // namespace

LargeVector<std::size_t> rowsMatching(const ItemTable& table, const NameMatcher& matcher) {
    return rowsMatchingOn(activeVectorPath(), table, matcher);
}

LargeVector<std::size_t> rowsMatchingOn(VectorPath path, const ItemTable& table,
                                        const NameMatcher& matcher) {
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
    forEachPlace(path, names, needle, [&](std::size_t place) {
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
