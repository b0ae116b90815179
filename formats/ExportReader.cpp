#include "formats/ExportReader.h"

#include <algorithm>

#include "formats/RecordScan.h"

namespace bestitem {
namespace {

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

// Rows and names are reserved once the first megabyte tells how much the text
// holds, with a sixteenth to spare: the text is read once, and a big load
// copies its rows at most once more when the rest of the file has shorter
// records. No more than one record per two bytes but the last.
constexpr std::size_t kSampleBytes = std::size_t{1} << 20;
constexpr std::size_t kRecordsBetweenReports = std::size_t{1} << 16;

std::size_t extrapolated(std::size_t sampled, std::size_t sampleBytes, std::size_t size,
                         std::size_t bound) {
    const double estimate = static_cast<double>(sampled) / static_cast<double>(sampleBytes) *
                                static_cast<double>(size) * (17.0 / 16.0) +
                            64.0;
    return estimate >= static_cast<double>(bound) ? bound : static_cast<std::size_t>(estimate);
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

std::size_t appendExportRowsOn(VectorPath path, ItemTable& table, TextView text,
                               std::size_t rowLimit, const ReadProgress& progress) {
    if (text.empty()) {
        return 0;
    }
    const std::size_t rowsBefore = table.rowCount();
    const std::size_t namesBefore = table.nameBytes().size();
    ItemTable::SliceBatch batch(table, text);
    std::size_t count = 0;
    bool reserved = false;
    const auto report = [&](std::size_t done) __attribute__((noinline)) {
        if (!progress(done, text.size())) {
            throw ExportStopped();
        }
    };
    const auto reserve = [&](std::size_t scanned) __attribute__((noinline)) {
        const std::size_t records =
            extrapolated(count, scanned, text.size(), std::min(text.size() / 2 + 1, rowLimit));
        const std::size_t nameBytes =
            extrapolated(batch.nameBytes(), scanned, text.size(), text.size());
        batch.reserve(rowsBefore + records, namesBefore + nameBytes);
        reserved = true;
    };
    // Inlined into the scan's loop: a call per record costs as much as the rest.
    forEachRecord(
        path, text, [&](const RecordPlace& place) __attribute__((always_inline)) {
            if (count == rowLimit) {
                throw std::length_error("more records than the table may hold");
            }
            batch.append(static_cast<std::uint32_t>(++count),
                         TextView(text.data() + place.nameStart, place.nameEnd - place.nameStart),
                         TextView(text.data() + place.start, place.end - place.start));
            if (!reserved && place.end >= kSampleBytes) {
                reserve(place.end);
            }
            if (count % kRecordsBetweenReports == 0 && progress) {
                report(place.end);
            }
        });
    batch.finish();
    return count;
}

std::size_t appendExportRows(ItemTable& table, TextView text, std::size_t rowLimit,
                             const ReadProgress& progress) {
    return appendExportRowsOn(activeVectorPath(), table, text, rowLimit, progress);
}

}  // namespace bestitem
