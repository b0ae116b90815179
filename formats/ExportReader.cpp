#include "formats/ExportReader.h"

#include <algorithm>
#include <cstring>

namespace bestitem {
namespace {

// At most one record per CR LF pair, plus the last: exact for well-formed exports,
// so a big load reserves its rows once and never copies them.
std::size_t recordCountBound(TextView text) {
    std::size_t pairs = 0;
    const char* position = text.data();
    const char* const end = text.data() + text.size();
    while (position < end) {
        const void* lineFeed =
            std::memchr(position, '\n', static_cast<std::size_t>(end - position));
        if (lineFeed == nullptr) {
            break;
        }
        const char* found = static_cast<const char*>(lineFeed);
        pairs += found > text.data() && found[-1] == '\r' ? 1 : 0;
        position = found + 1;
    }
    return pairs + 1;
}

// The first ";" the byte-pair scan from `from` meets, or npos. Names sit near the
// start of their record, so stepping byte by byte beats a library search here.
std::size_t nextSemicolon(TextView record, std::size_t from) {
    for (std::size_t at = from; at < record.size();) {
        const auto byte = static_cast<unsigned char>(record[at]);
        if (byte == ';') {
            return at;
        }
        at += byte >= 0x80 ? 2 : 1;
    }
    return TextView::npos;
}

}  // namespace

// findText(record, ";"), findText(record, ";", first + 1) and midText between
// them, without the 1-based arithmetic.
TextView nameOfRecord(TextView record) {
    const std::size_t first = nextSemicolon(record, 0);
    if (first == TextView::npos) {
        return {};
    }
    const std::size_t second = nextSemicolon(record, first + 1);
    if (second == TextView::npos) {
        return {};
    }
    return record.substr(first + 1, second - first - 1);
}

std::size_t appendExportRows(ItemTable& table, TextView text, std::size_t rowLimit) {
    if (text.empty()) {
        return 0;
    }
    const std::size_t before = table.rowCount();
    table.reserve(before + std::min(recordCountBound(text), rowLimit), 0);
    ItemTable::SliceBatch batch(table, text);
    SplitCursor records(text, "\r\n");
    std::size_t count = 0;
    for (TextView record; records.next(record);) {
        if (count == rowLimit) {
            throw std::length_error("more records than the table may hold");
        }
        ++count;
        batch.append(static_cast<std::uint32_t>(count), nameOfRecord(record), record);
    }
    batch.finish();
    return count;
}

}  // namespace bestitem
