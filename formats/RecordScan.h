#pragma once

// The records of an export text and the names in them, found by one pass over
// the bytes and handed to a callback as they are found, so that the caller's
// work on a record happens while its bytes are in the cache. The vector paths
// classify 64 bytes at once and work out which bytes the byte-pair scan visits
// from the runs of high bytes; they find what the scalar path (SplitCursor and
// nameOfRecord) finds.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/ExportReader.h"
#include "formats/TextBytes.h"
#include "formats/VectorPath.h"

#if defined(__x86_64__) || defined(_M_X64)
#define BESTITEM_RECORD_SCAN_X86 1
#include <immintrin.h>
#endif

namespace bestitem {

// Byte offsets into the text: the record is [start, end), its CR LF not
// included; the name [nameStart, nameEnd), both 0 when the record holds fewer
// than two ";".
struct RecordPlace {
    std::size_t start;
    std::size_t end;
    std::size_t nameStart;
    std::size_t nameEnd;

    friend bool operator==(const RecordPlace&, const RecordPlace&) = default;
};

// Calls found(const RecordPlace&) for every record of `text` in order, on
// usableVectorPath(path). What found throws leaves the scan.
template <class Found>
void forEachRecord(VectorPath path, TextView text, Found&& found);

namespace record_scan {

inline constexpr std::size_t kBlock = 64;

// Where a vector scan stands between two blocks.
struct State {
    std::size_t recordStart = 0;
    std::size_t semicolonsSeen = 0;  // in the current record, up to two
    std::size_t firstSemicolon = 0;
    std::size_t secondSemicolon = 0;
    std::uint64_t skipFirst = 0;  // 1: the block's first byte is the second of a pair
};

inline RecordPlace placeOf(const State& state, std::size_t end) {
    return state.semicolonsSeen == 2 ? RecordPlace{state.recordStart, end, state.firstSemicolon + 1,
                                                   state.secondSemicolon}
                                     : RecordPlace{state.recordStart, end, 0, 0};
}

template <class Found>
void scanScalar(TextView text, Found& found) {
    SplitCursor records(text, "\r\n");
    for (TextView record; records.next(record);) {
        const auto start = static_cast<std::size_t>(record.data() - text.data());
        const TextView name = nameOfRecord(record);
        const std::size_t nameStart =
            name.data() == nullptr ? 0 : static_cast<std::size_t>(name.data() - text.data());
        found(RecordPlace{start, start + record.size(), nameStart, nameStart + name.size()});
    }
}

#if BESTITEM_RECORD_SCAN_X86
inline constexpr std::uint64_t kEvenBits = 0x5555555555555555ull;

// One block's bits, bit k for byte k: high bytes (>= 0x80), CRs with an LF after
// them, ";". The scan visits a byte unless the run of high bytes just before it
// has odd length, i.e. the first byte of that run's last pair sits right before
// it. Adding a run's start bit to the run clears exactly the runs that start on
// an even bit, which gives every run's parity without a loop; whether the block
// ends inside a pair goes on to the next block.
template <class Found>
__attribute__((always_inline)) inline void scanBlock(State& state, std::uint64_t highBytes,
                                                     std::uint64_t lineEnds,
                                                     std::uint64_t semicolons, std::size_t base,
                                                     Found& found) {
    const std::uint64_t high = highBytes & ~state.skipFirst;
    const std::uint64_t starts = high & ~(high << 1);
    const std::uint64_t evenRuns = high & ~(high + (starts & kEvenBits));
    const std::uint64_t pairFirsts = high & ~(evenRuns ^ kEvenBits);
    const std::uint64_t visited = ~((pairFirsts << 1) | state.skipFirst);
    state.skipFirst = pairFirsts >> 63;

    std::uint64_t ends = lineEnds & visited;
    std::uint64_t names = semicolons & visited;
    for (;;) {
        // The bits up to and including the first end; every bit when there is none.
        const std::uint64_t upToEnd = ends ^ (ends - 1);
        if (state.semicolonsSeen < 2) {
            std::uint64_t mine = names & upToEnd;
            if (mine != 0 && state.semicolonsSeen == 0) {
                state.firstSemicolon = base + static_cast<std::size_t>(__builtin_ctzll(mine));
                state.semicolonsSeen = 1;
                mine &= mine - 1;
            }
            if (mine != 0) {
                state.secondSemicolon = base + static_cast<std::size_t>(__builtin_ctzll(mine));
                state.semicolonsSeen = 2;
            }
        }
        if (ends == 0) {
            return;
        }
        const std::size_t end = base + static_cast<std::size_t>(__builtin_ctzll(ends));
        found(placeOf(state, end));
        state.recordStart = end + 2;
        state.semicolonsSeen = 0;
        names &= ~upToEnd;
        ends &= ends - 1;
    }
}

// Scans whole blocks; `bytes` must be readable for one byte past them, where a
// CR's LF may be. The memory is asked for well ahead, as a block takes longer
// to scan than to load; the hint may point past the text, which is harmless.
inline constexpr std::size_t kPrefetchAhead = 4096;

inline const char* aheadOf(const char* at) {
    return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(at) + kPrefetchAhead);
}

template <class Found>
void scanBlocksSse2(State& state, const char* bytes, std::size_t base, std::size_t blocks,
                    Found& found) {
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i semicolon = _mm_set1_epi8(';');
    State local = state;
    for (std::size_t block = 0; block < blocks; ++block) {
        const char* const at = bytes + block * kBlock;
        _mm_prefetch(aheadOf(at), _MM_HINT_T0);
        std::uint64_t high = 0;
        std::uint64_t lineEnds = 0;
        std::uint64_t semicolons = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + part * 16));
            const __m128i after =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + part * 16 + 1));
            const __m128i ends = _mm_and_si128(_mm_cmpeq_epi8(here, carriageReturn),
                                               _mm_cmpeq_epi8(after, lineFeed));
            const int shift = part * 16;
            high |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(here))} << shift;
            lineEnds |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(ends))} << shift;
            semicolons |= std::uint64_t{static_cast<std::uint16_t>(
                              _mm_movemask_epi8(_mm_cmpeq_epi8(here, semicolon)))}
                          << shift;
        }
        scanBlock(local, high, lineEnds, semicolons, base + block * kBlock, found);
    }
    state = local;
}

template <class Found>
__attribute__((target("avx2,bmi"))) void scanBlocksAvx2(State& state, const char* bytes,
                                                        std::size_t base, std::size_t blocks,
                                                        Found& found) {
    const __m256i carriageReturn = _mm256_set1_epi8('\r');
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    const __m256i semicolon = _mm256_set1_epi8(';');
    State local = state;
    for (std::size_t block = 0; block < blocks; ++block) {
        const char* const at = bytes + block * kBlock;
        _mm_prefetch(aheadOf(at), _MM_HINT_T0);
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
        const __m256i lowAfter = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
        const __m256i highAfter = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 33));
        const std::uint64_t highBytes =
            std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(low))} |
            std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
        const std::uint64_t lineEnds =
            std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(
                _mm256_cmpeq_epi8(low, carriageReturn), _mm256_cmpeq_epi8(lowAfter, lineFeed))))} |
            std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(
                _mm256_cmpeq_epi8(high, carriageReturn), _mm256_cmpeq_epi8(highAfter, lineFeed))))}
                << 32;
        const std::uint64_t semicolons =
            std::uint64_t{static_cast<std::uint32_t>(
                _mm256_movemask_epi8(_mm256_cmpeq_epi8(low, semicolon)))} |
            std::uint64_t{static_cast<std::uint32_t>(
                _mm256_movemask_epi8(_mm256_cmpeq_epi8(high, semicolon)))}
                << 32;
        scanBlock(local, highBytes, lineEnds, semicolons, base + block * kBlock, found);
    }
    state = local;
}

// Whole blocks while a byte follows them, then the rest in a block of zeros,
// which hold no high byte, CR or ";".
template <class Found>
void scanVector(bool avx2, TextView text, Found& found) {
    State state;
    const auto scanBlocks = [&](const char* bytes, std::size_t base, std::size_t blocks) {
        if (avx2) {
            scanBlocksAvx2(state, bytes, base, blocks, found);
        } else {
            scanBlocksSse2(state, bytes, base, blocks, found);
        }
    };
    const std::size_t size = text.size();
    std::size_t scanned = 0;
    if (size > kBlock) {
        const std::size_t blocks = (size - 1) / kBlock;
        scanBlocks(text.data(), 0, blocks);
        scanned = blocks * kBlock;
    }
    if (scanned < size) {
        alignas(32) char rest[2 * kBlock] = {};
        std::memcpy(rest, text.data() + scanned, size - scanned);
        scanBlocks(rest, scanned, 1);
    }
    if (state.recordStart < size) {
        found(placeOf(state, size));
    }
}
#endif

}  // namespace record_scan

template <class Found>
void forEachRecord(VectorPath path, TextView text, Found&& found) {
    switch (usableVectorPath(path)) {
#if BESTITEM_RECORD_SCAN_X86
        case VectorPath::Avx2:
            record_scan::scanVector(true, text, found);
            return;
        case VectorPath::Sse2:
            record_scan::scanVector(false, text, found);
            return;
#endif
        default:
            record_scan::scanScalar(text, found);
    }
}

}  // namespace bestitem
