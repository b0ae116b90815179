/*
 * Builds the tool tip of a row's name cell and decides whether the table's first record names the
 * fields. detectHeader compares record 0 with a sample of the records after it. recordTip pairs
 * each of a row's fields with the header's name at the same number. Labels and values both pass
 * through shownField, which cuts GBK bytes between characters and decodes them. The tip stops
 * after kTipFields fields or once it would pass kTipBytes.
 */
#include "app/RecordTip.h"

#include <algorithm>

#include "app/FieldCondition.h"
#include "app/RowFields.h"
#include "app/Texts.h"
#include "formats/CodePage.h"

namespace bestitem {
namespace {

// A value gets twice a label's kTipLabelBytes. A 100-byte ASCII value shows 60 bytes and then the
// ellipsis.
constexpr std::size_t kTipValueBytes = 60;

}  // namespace

std::string shownField(std::string_view gbk, std::size_t limit) {
    std::size_t end = 0;
    while (end < gbk.size()) {
        // In GBK a byte of 0x80 or more starts a two-byte character.
        const std::size_t length = static_cast<unsigned char>(gbk[end]) >= 0x80 ? 2 : 1;
        // A character that would pass the limit is dropped whole. With limit 5, "ab" and two
        // double-byte characters stop at 4 bytes.
        if (end + length > limit) {
            break;
        }
        end += length;
    }
    // A lead byte as the last byte still counts as two, so end can pass the size by one; min keeps
    // substr in range.
    std::string bytes(gbk.substr(0, std::min(end, gbk.size())));
    for (char& byte : bytes) {
        // Each byte below 0x20, a control character, becomes a space before decoding.
        if (static_cast<unsigned char>(byte) < 0x20) {
            byte = ' ';
        }
    }
    std::string utf8 = decodeGbk(bytes);
    // The ellipsis appears only when bytes were left out.
    if (end < gbk.size()) {
        utf8 += texts::kTipEllipsis;
    }
    return utf8;
}

// Numbers are 1-based like $1. Zero, or a number past the header's fields, gives an empty view.
std::string_view RecordHeader::field(std::size_t number) const {
    return number >= 1 && number <= fields.size() ? std::string_view(fields[number - 1])
                                                  : std::string_view();
}

std::optional<RecordHeader> detectHeader(const ItemTable& table) {
    const TextView first = table.record(0);
    if (first.empty()) {
        return std::nullopt;
    }
    std::vector<TextView> headerFields(std::min(countFields(first), kMaxFieldNumber));
    splitFields(first, headerFields);
    // A first record holding any decimal integer is taken for an item.
    if (std::any_of(headerFields.begin(), headerFields.end(),
                    [](TextView field) { return decimalInteger(field).has_value(); })) {
        return std::nullopt;
    }
    // For each field position, the number of sampled records with an integer there.
    std::vector<std::size_t> integers(headerFields.size(), 0);
    std::vector<TextView> fields(headerFields.size());
    std::size_t sampled = 0;
    for (std::size_t row = 1; row < table.rowCount() && sampled < RecordHeader::kHeaderSample;
         ++row) {
        const TextView record = table.record(row);
        if (record.empty()) {
            continue;
        }
        ++sampled;
        splitFields(record, fields);
        for (std::size_t index = 0; index < fields.size(); ++index) {
            integers[index] += decimalInteger(fields[index]) ? 1 : 0;
        }
    }
    // Example: with 8 records sampled, a position with 5 integers gives 10 > 8, so there is a
    // header; with 4 it gives 8, which is not enough. A table with no record after the first never
    // has a header.
    if (!std::any_of(integers.begin(), integers.end(),
                     [&](std::size_t count) { return count * 2 > sampled; }) ||
        sampled == 0) {
        return std::nullopt;
    }
    RecordHeader header;
    header.fields.assign(headerFields.begin(), headerFields.end());
    return header;
}

std::string recordTip(const ItemTable& table, std::size_t row, const RecordHeader* header) {
    if (row >= table.rowCount()) {
        return {};
    }
    if (header != nullptr && header->row == row) {
        header = nullptr;  // its own names beside themselves say nothing
    }
    // One field more than shown tells whether there are more.
    std::vector<TextView> fields(kTipFields + 1);
    const std::size_t count = rowFields(table, row, fields);
    std::string tip;
    // A field beyond kTipFields means the tip is cut.
    bool cut = count > kTipFields;
    for (std::size_t index = 0; index < std::min(count, kTipFields); ++index) {
        std::string piece = "$";
        piece += std::to_string(index + 1);
        const std::string_view label = header != nullptr ? header->field(index + 1) : "";
        if (!label.empty()) {
            piece += ' ' + shownField(label, kTipLabelBytes);
        }
        if (!fields[index].empty()) {
            piece += ' ' + shownField(fields[index], kTipValueBytes);
        }
        // The separator is counted only between pieces.
        const std::size_t separator =
            tip.empty() ? 0 : std::string_view(texts::kTipFieldSeparator).size();
        // The budget is checked before the piece is added, so the tip never passes kTipBytes
        // before its ending.
        if (tip.size() + separator + piece.size() > kTipBytes) {
            cut = true;
            break;
        }
        if (separator > 0) {
            tip += texts::kTipFieldSeparator;
        }
        tip += piece;
    }
    if (cut) {
        // The separator goes before the ellipsis only when some piece was shown.
        tip += tip.empty() ? "" : texts::kTipFieldSeparator;
        tip += texts::kTipEllipsis;
    }
    return tip;
}

}  // namespace bestitem
