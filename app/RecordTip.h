#pragma once

// What the list shows of a row's record beyond its name: the tool tip of the
// name cell, with the field names of the export's header record where it has
// one.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/RecordFields.h"
#include "items/ItemTable.h"

namespace bestitem {

// The export's first record when it names the fields instead of holding an
// item. It does when none of its fields is a decimal integer while some field
// at the same place is one in more than half of the next records that have a
// record (up to kHeaderSample of them): an item has some number (an index, a
// price) where a header has a word. The header row stays a row of the table.
struct RecordHeader {
    static constexpr std::size_t kHeaderSample = 8;

    std::size_t row = 0;
    std::vector<std::string> fields;  // GBK; $1 first, at most kMaxFieldNumber

    // Empty for a field the header lacks.
    std::string_view field(std::size_t number) const;
};
std::optional<RecordHeader> detectHeader(const ItemTable& table);

// The tool tip of a row's name cell, UTF-8: "$1 123  $2 长剑  $3 5", or with a
// header "$3 StdMode 5"; a field without text shows its number alone. Bounded:
// long fields are cut, and after kTipFields fields or about kTipBytes bytes
// the tip ends in "…". Empty for a row outside the table.
inline constexpr std::size_t kTipFields = 64;
inline constexpr std::size_t kTipBytes = 600;
inline constexpr std::size_t kTipLabelBytes = 30;
std::string recordTip(const ItemTable& table, std::size_t row, const RecordHeader* header);

// At most `limit` bytes of a GBK field, cut between characters, control
// characters as spaces, decoded for display; "…" where it was cut.
std::string shownField(std::string_view gbk, std::size_t limit);

}  // namespace bestitem
