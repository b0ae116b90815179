#pragma once

// The ";"-fields of an export record. The scan pairs bytes from the record's
// start, as everywhere: a ";" that is the second byte of a pair belongs to its
// character and splits nothing. $1 is what stands before the first ";"; $2 is
// the name of nameOfRecord, so it is empty unless a second ";" closes it; every
// later field runs to the next ";" or to the record's end. A record has one
// field more than it has ";"; the empty record has none. A field the record
// lacks reads as the empty text.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/TextBytes.h"

namespace bestitem {

// The highest field number rules and finds take ($1 ... $9999).
inline constexpr std::size_t kMaxFieldNumber = 9999;

// Writes fields 1 .. fields.size() of the record into `fields`, the empty text
// for those it lacks; returns how many of them it has. Scans only as far as the
// last field asked for.
std::size_t splitFields(TextView record, std::span<TextView> fields);

// Field `number` (1-based); empty for 0 and for a field the record lacks.
TextView recordField(TextView record, std::size_t number);

std::size_t countFields(TextView record);

// The fields of one record after another, each scanned only as far as the
// highest field asked for so far: for tests of a few fields of many records.
class FieldCursor {
public:
    // `highestField`: the highest field number field() will be asked for.
    explicit FieldCursor(std::size_t highestField);

    void reset(TextView record) {
        record_ = record;
        semicolons_ = 0;
        nextBlock_ = 0;
        pending_ = 0;
        carry_ = 0;
        finished_ = record.empty();
    }
    // As recordField; number <= highestField.
    TextView field(std::size_t number) {
        if (number == 0) {
            return {};
        }
        if (semicolons_ < number && !finished_) {
            scanFor(number);
        }
        const std::size_t start = ends_[number - 1] + 1;
        if (semicolons_ >= number) {
            return TextView(record_.data() + start, ends_[number] - start);
        }
        // Not closed by a ";": the record's last field, unless it is the name.
        if (semicolons_ + 1 == number && number != 2) {
            return TextView(record_.data() + start, record_.size() - start);
        }
        return {};
    }

private:
    void scanFor(std::size_t semicolons);

    TextView record_;
    // The ";" found so far from [1], after a ";" before the record at [0].
    std::vector<std::size_t> ends_;
    std::size_t capacity_;  // highestField
    std::size_t semicolons_ = 0;
    std::size_t nextBlock_ = 0;
    std::size_t blockStart_ = 0;
    std::uint64_t pending_ = 0;  // the block's ";" not taken yet
    std::uint64_t carry_ = 0;
    bool finished_ = true;
};

}  // namespace bestitem
