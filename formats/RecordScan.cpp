#include "formats/RecordScan.h"

#include <algorithm>
#include <cstring>

#include "formats/ExportReader.h"

#if defined(__x86_64__) || defined(_M_X64)
#define BESTITEM_X86 1
#include <immintrin.h>
#endif

namespace bestitem {
namespace {

constexpr std::size_t kBlock = 64;
// A block ends at most 32 records.
constexpr std::size_t kMostRecordsPerBlock = kBlock / 2;

RecordPlace placeOf(const BlockScanState& state, std::size_t end) {
    return state.semicolonsSeen == 2 ? RecordPlace{state.recordStart, end, state.firstSemicolon + 1,
                                                   state.secondSemicolon}
                                     : RecordPlace{state.recordStart, end, 0, 0};
}

#if BESTITEM_X86
constexpr std::uint64_t kEvenBits = 0x5555555555555555ull;

// One block's bits, bit k for byte k: high bytes (>= 0x80), CRs with an LF after
// them, ";". The scan visits a byte unless the run of high bytes just before it
// has odd length, i.e. its first byte of that run's last pair sits right before
// it. Adding a run's start bit to the run clears exactly the runs that start on
// an even bit, which gives every run's parity without a loop; whether the block
// ends inside a pair goes on to the next block.
__attribute__((always_inline)) inline void scanBlock(BlockScanState& state, std::uint64_t highBytes,
                                                     std::uint64_t lineEnds,
                                                     std::uint64_t semicolons, std::size_t base,
                                                     RecordPlace*& out) {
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
        *out++ = placeOf(state, end);
        state.recordStart = end + 2;
        state.semicolonsSeen = 0;
        names &= ~upToEnd;
        ends &= ends - 1;
    }
}

// Scans blocks until they are done or `out` passes `last`; the number of blocks
// scanned. `bytes` must be readable for one byte past the blocks: a CR's LF may
// be there. The memory is asked for well ahead, as the scan of a block takes
// longer than its load.
constexpr std::size_t kPrefetchAhead = 8192;

std::size_t scanSse2(BlockScanState& state, const char* bytes, std::size_t base, std::size_t blocks,
                     RecordPlace*& out, const RecordPlace* last) {
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i semicolon = _mm_set1_epi8(';');
    BlockScanState local = state;
    RecordPlace* place = out;
    std::size_t block = 0;
    for (; block < blocks && place <= last; ++block) {
        const char* const at = bytes + block * kBlock;
        _mm_prefetch(at + kPrefetchAhead, _MM_HINT_T0);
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
        scanBlock(local, high, lineEnds, semicolons, base + block * kBlock, place);
    }
    state = local;
    out = place;
    return block;
}

__attribute__((target("avx2,bmi"))) std::size_t scanAvx2(BlockScanState& state, const char* bytes,
                                                         std::size_t base, std::size_t blocks,
                                                         RecordPlace*& out,
                                                         const RecordPlace* last) {
    const __m256i carriageReturn = _mm256_set1_epi8('\r');
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    const __m256i semicolon = _mm256_set1_epi8(';');
    BlockScanState local = state;
    RecordPlace* place = out;
    std::size_t block = 0;
    for (; block < blocks && place <= last; ++block) {
        const char* const at = bytes + block * kBlock;
        _mm_prefetch(at + kPrefetchAhead, _MM_HINT_T0);
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
        const __m256i lowAfter = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
        const __m256i highAfter = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 33));
        auto bits = [](__m256i lowHalf, __m256i highHalf) __attribute__((target("avx2,bmi"))) {
            return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(lowHalf))} |
                   std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(highHalf))} << 32;
        };
        const std::uint64_t highBytes = bits(low, high);
        const std::uint64_t lineEnds =
            bits(_mm256_and_si256(_mm256_cmpeq_epi8(low, carriageReturn),
                                  _mm256_cmpeq_epi8(lowAfter, lineFeed)),
                 _mm256_and_si256(_mm256_cmpeq_epi8(high, carriageReturn),
                                  _mm256_cmpeq_epi8(highAfter, lineFeed)));
        const std::uint64_t semicolons =
            bits(_mm256_cmpeq_epi8(low, semicolon), _mm256_cmpeq_epi8(high, semicolon));
        scanBlock(local, highBytes, lineEnds, semicolons, base + block * kBlock, place);
    }
    state = local;
    out = place;
    return block;
}
#endif

}  // namespace

RecordScanner::RecordScanner(TextView text, VectorPath path)
    : text_(text), path_(usableVectorPath(path)), records_(text, "\r\n") {
#if BESTITEM_X86
    if (path_ == VectorPath::Avx2) {
        scanBlocks_ = scanAvx2;
    } else if (path_ == VectorPath::Sse2) {
        scanBlocks_ = scanSse2;
    }
#endif
    if (scanBlocks_ == nullptr) {
        path_ = VectorPath::Scalar;
    }
}

std::size_t RecordScanner::nextScalar(std::span<RecordPlace> places) {
    std::size_t count = 0;
    for (TextView record; count < places.size() && records_.next(record);) {
        const std::size_t start = static_cast<std::size_t>(record.data() - text_.data());
        const TextView name = nameOfRecord(record);
        const std::size_t nameStart =
            name.data() == nullptr ? 0 : static_cast<std::size_t>(name.data() - text_.data());
        places[count++] = {start, start + record.size(), nameStart, nameStart + name.size()};
    }
    return count;
}

std::size_t RecordScanner::next(std::span<RecordPlace> places) {
    if (path_ == VectorPath::Scalar) {
        return nextScalar(places);
    }
    RecordPlace* out = places.data();
    const RecordPlace* const last = places.data() + places.size() - kMostRecordsPerBlock;
    const std::size_t size = text_.size();
    // Whole blocks while a byte follows them, then the rest in a block of zeros,
    // which hold no high byte, CR or ";".
    if (scanned_ + kBlock < size) {
        const std::size_t blocks = (size - scanned_ - 1) / kBlock;
        scanned_ +=
            scanBlocks_(state_, text_.data() + scanned_, scanned_, blocks, out, last) * kBlock;
    }
    if (scanned_ + kBlock >= size && scanned_ < size && out <= last) {
        alignas(32) char rest[2 * kBlock] = {};
        std::memcpy(rest, text_.data() + scanned_, size - scanned_);
        scanBlocks_(state_, rest, scanned_, 1, out, last);
        scanned_ = size;
    }
    if (scanned_ == size && !finished_ && out < places.data() + places.size()) {
        if (state_.recordStart < size) {
            *out++ = placeOf(state_, size);
        }
        finished_ = true;
    }
    return static_cast<std::size_t>(out - places.data());
}

}  // namespace bestitem
