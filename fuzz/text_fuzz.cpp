// Arbitrary bytes through the text operations and the export reader, checked
// against a plain byte-pair scan written the slow, obvious way; the reader's
// vector paths against its scalar one. Half the inputs are mapped onto a few
// bytes (CR, LF, ";", high bytes) so that records, names and runs of high
// bytes of every length are dense.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/ExportReader.h"
#include "formats/RecordScan.h"
#include "formats/TextBytes.h"
#include "formats/VectorPath.h"

using namespace bestitem;

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Finds the leftmost match at or after from. A byte of 0x80 or above is stepped over together with
// the next byte, so a match never starts on the second byte of a pair.
std::size_t naiveScan(TextView text, std::size_t from, TextView search) {
    for (std::size_t position = from; position + search.size() <= text.size();) {
        if (text.compare(position, search.size(), search) == 0) {
            return position;
        }
        position += static_cast<unsigned char>(text[position]) >= 0x80 ? 2 : 1;
    }
    return TextView::npos;
}

// Reference for findText. start is 1-based and values below 1 act as 1; the result is a 1-based
// position or -1. An empty search gives 1, not start, once start lies inside the text.
std::int64_t naiveFind(TextView text, TextView search, std::int64_t start) {
    if (text.empty()) {
        return -1;
    }
    // For example, start -3 gives skip 0, while start 5 on a 4-byte text gives skip 4 and so -1.
    const std::int64_t skip = start - 1 < 0 ? 0 : start - 1;
    if (skip >= static_cast<std::int64_t>(text.size())) {
        return -1;
    }
    if (search.empty()) {
        return 1;
    }
    const std::size_t found = naiveScan(text, static_cast<std::size_t>(skip), search);
    return found == TextView::npos ? -1 : static_cast<std::int64_t>(found) + 1;
}

// Splits at each match naiveScan finds. "a;;" split on ";" gives "a" and "": a trailing delimiter
// adds no further empty member, and an empty text gives no members.
TextList naiveSplit(TextView text, TextView delimiter) {
    TextList members;
    std::size_t segment = 0;
    while (segment < text.size()) {
        const std::size_t match = naiveScan(text, segment, delimiter);
        if (match == TextView::npos) {
            break;
        }
        members.push_back(text.substr(segment, match - segment));
        segment = match + delimiter.size();
    }
    if (segment < text.size()) {
        members.push_back(text.substr(segment));
    }
    return members;
}

// Collects the places in the order forEachRecord delivers them, so that whole lists from different
// paths can be compared.
std::vector<RecordPlace> placesOn(VectorPath path, TextView text) {
    std::vector<RecordPlace> places;
    forEachRecord(path, text, [&](const RecordPlace& place) { places.push_back(place); });
    return places;
}

// Each byte is replaced by the entry at its value modulo 9. CR and ";" appear twice, so they come
// up most often.
std::string denseBytes(std::string bytes) {
    static constexpr char kAlphabet[] = {'\r', '\n', ';', 'a', '\xB3', '\xA1', '\xFF', '\r', ';'};
    for (char& byte : bytes) {
        byte = kAlphabet[static_cast<unsigned char>(byte) % sizeof(kAlphabet)];
    }
    return bytes;
}

// An empty part counts as within whatever its pointer, since views of empty records or names may
// point anywhere.
bool within(TextView part, TextView whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string search = input.ConsumeRandomLengthString(4);
    const auto start = input.ConsumeIntegralInRange<std::int64_t>(-3, 300);
    const bool dense = input.ConsumeBool();
    const std::string raw = input.ConsumeRemainingBytesAsString();
    const std::string bytes = dense ? denseBytes(raw) : raw;
    const TextView text = textFromBytes(bytes);
    // textFromBytes must give a text without NUL, whatever the raw bytes hold.
    check(text.find('\0') == TextView::npos);

    const std::int64_t found = findText(text, search, start);
    check(found == naiveFind(text, search, start));
    if (found > 0 && !search.empty()) {
        check(text.substr(static_cast<std::size_t>(found - 1), search.size()) == search);
    }

    // The length follows the search size: size 0 gives -3 and size 4 gives 25, so negative lengths
    // are tried too.
    const TextView cut = midText(text, start, static_cast<std::int64_t>(search.size()) * 7 - 3);
    check(within(cut, text));

    const TextList records = splitText(text, "\r\n");
    check(records == naiveSplit(text, "\r\n"));
    const std::vector<RecordPlace> scalar = placesOn(VectorPath::Scalar, text);
    check(scalar.size() == records.size());
    // Every available vector path must report the scalar path's record places and append one row
    // per CR LF record.
    for (VectorPath path : availableVectorPaths()) {
        check(placesOn(path, text) == scalar);
        ItemTable table;
        check(appendExportRowsOn(path, table, text) == records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            check(within(records[i], text));
            // Places are byte offsets into text. end excludes the CR LF, just as the split members
            // do.
            check(scalar[i].start == static_cast<std::size_t>(records[i].data() - text.data()));
            check(scalar[i].end == scalar[i].start + records[i].size());
            const TextView name = nameOfRecord(records[i]);
            check(within(name, records[i]));
            check(table.name(i) == name);
            // Appended rows are numbered from 1 in record order.
            check(table.cell(i, NumberColumn) == std::to_string(i + 1));
        }
    }
    if (!search.empty() && search.find('\0') == std::string::npos) {
        check(splitText(text, search) == naiveSplit(text, search));
    }
    return 0;
}
