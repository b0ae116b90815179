#pragma once

// The records of an export text and the names in them, found a batch at a time
// by one pass over the bytes. The vector paths classify 64 bytes at once and
// work out which bytes the byte-pair scan visits from the runs of high bytes, so
// they find what the scalar path (SplitCursor and nameOfRecord) finds.

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/TextBytes.h"
#include "formats/VectorPath.h"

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

// Where a vector scan stands between two blocks of 64 bytes.
struct BlockScanState {
    std::size_t recordStart = 0;
    std::size_t semicolonsSeen = 0;  // in the current record, up to two
    std::size_t firstSemicolon = 0;
    std::size_t secondSemicolon = 0;
    std::uint64_t skipFirst = 0;  // 1: the block's first byte is the second of a pair
};

class RecordScanner {
public:
    // The text must stay unchanged while the scanner is in use.
    RecordScanner(TextView text, VectorPath path);

    // Fills `places` with the next records in order; the number filled, 0 once
    // every record was given. `places` must hold at least kMinBatch records.
    std::size_t next(std::span<RecordPlace> places);

    static constexpr std::size_t kMinBatch = 64;

    using BlockScan = std::size_t (*)(BlockScanState& state, const char* bytes, std::size_t base,
                                      std::size_t blocks, RecordPlace*& out,
                                      const RecordPlace* last);

private:
    std::size_t nextScalar(std::span<RecordPlace> places);

    TextView text_;
    VectorPath path_;
    SplitCursor records_;
    BlockScan scanBlocks_ = nullptr;
    BlockScanState state_;
    std::size_t scanned_ = 0;
    bool finished_ = false;
};

}  // namespace bestitem
