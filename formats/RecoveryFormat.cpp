/*
 * Writes and reads the three recovery files. The copy holds every row's marks with a CRC over the
 * whole file. The log holds sealed records that are replayed on top of that copy. The rows file
 * holds load records that rebuild the table. copyFile, marksRecord and stateRecord produce what
 * readCopy and replayLog read back, and rowsRecord produces what readRows reads. Each file starts
 * with its magic, the format version and the set id, and a log only counts when its generation
 * equals the copy's. Marks are four bits a row plus a map of custom texts keyed by row and column.
 */
#include "formats/RecoveryFormat.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "formats/RecoveryFraming.h"

namespace bestitem::recovery {
namespace {

constexpr std::string_view kCopyMagic = "BIRECOPY";
constexpr std::string_view kRowsMagic = "BIREROWS";
constexpr std::string_view kLogMagic = "BIRECLOG";
// Magic (8), version (4) and set id (8), then the 4-byte CRC that writeCrc adds; the log header
// also holds the generation (8). rowsFileHeader and logFileHeader write exactly these sizes.
constexpr std::size_t kRowsHeaderSize = 8 + 4 + 8 + 4;
constexpr std::size_t kLogHeaderSize = 8 + 4 + 8 + 8 + 4;
// As many rows as the program's lists can hold; a copy claiming more is damaged.
constexpr std::uint64_t kMaxRows = 0x7FFFFFFF;

// The first payload byte of a record. replayLog accepts only the marks and state kinds, and
// readRows accepts only the rows kind.
constexpr std::uint8_t kRowsKind = 'R';
constexpr std::uint8_t kMarksKind = 'M';
constexpr std::uint8_t kStateKind = 'S';

// Keys order by row, then column, so the cells of rows [a, b) form the map range from a *
// kMarkColumnCount up to b * kMarkColumnCount; clearCustoms and writeMarks take ranges this way.
std::uint64_t customKey(std::uint64_t row, int column) {
    return row * kMarkColumnCount + static_cast<std::uint64_t>(column - kFirstMarkColumn);
}

// The first byte of a marks block; readMarks refuses any value above kRuns.
enum MarksForm : std::uint8_t { kNibbles = 0, kUniform = 1, kRuns = 2 };

// A run: (length << 5) | (pattern << 1) | 1 for rows set to the pattern,
// length << 1 for rows that kept their marks.
constexpr int kRunLengthShift = 5;

// The runs of rows [first, end) against `before`, or nothing once they would
// take `limit` bytes or more.
std::optional<std::string> marksAsRuns(const MarkCells& marks, const MarkCells& before,
                                       std::uint64_t first, std::uint64_t end, std::size_t limit) {
    std::string runs;
    ByteWriter<std::string> out(runs);
    std::uint64_t row = first;
    while (row < end) {
        const std::uint8_t pattern = marks.bits(row);
        std::uint64_t length = 1;
        // A row that kept its marks joins a run of rows set to the same pattern.
        if (pattern != before.bits(row) || (row + 1 < end && marks.bits(row + 1) == pattern)) {
            while (row + length < end && marks.bits(row + length) == pattern) {
                ++length;
            }
            // Example: three rows set to pattern 5 give (3 << 5) | (5 << 1) | 1 = 107, and four
            // kept rows give 4 << 1 = 8; the low bit tells the two kinds of run apart.
            out.varint((length << kRunLengthShift) | (std::uint64_t{pattern} << 1) | 1);
        } else {
            // A run of kept rows stops before a kept row whose next row has the same pattern, so
            // that row can start a set run covering both.
            while (row + length < end && marks.bits(row + length) == before.bits(row + length) &&
                   !(row + length + 1 < end &&
                     marks.bits(row + length + 1) == marks.bits(row + length))) {
                ++length;
            }
            out.varint(length << 1);
        }
        row += length;
        // Checked after each run, so runs are returned only when their total size stays below
        // limit.
        if (runs.size() >= limit) {
            return std::nullopt;
        }
    }
    return runs;
}

// Marks of rows [first, first + count): one pattern when they all agree, else
// runs against `before` or four bits a row, whichever is shorter; then the
// cells kept aside.
void writeMarks(ByteWriter<std::string>& out, const MarkCells& marks, std::uint64_t first,
                std::uint64_t count, const MarkCells* before = nullptr) {
    const std::uint64_t end = first + count;
    // With count 0 or 1 the loop does not run and the rows count as uniform; an empty range writes
    // pattern 0.
    bool uniform = true;
    for (std::uint64_t row = first + 1; row < end && uniform; ++row) {
        uniform = marks.bits(row) == marks.bits(first);
    }
    std::optional<std::string> runs;
    if (!uniform && before != nullptr) {
        // Runs are tried only when a before state is given, which marksRecord may pass and
        // copyFile never does. The limit (count + 1) / 2 is the size of the nibble form, e.g. 7
        // rows take 4 bytes, so runs are used only when they come out shorter.
        runs = marksAsRuns(marks, *before, first, end, static_cast<std::size_t>((count + 1) / 2));
    }
    out.u8(uniform ? kUniform : runs ? kRuns : kNibbles);
    if (uniform) {
        out.u8(count > 0 ? marks.bits(first) : 0);
    } else if (runs) {
        out.text(*runs);
    } else {
        // Two rows a byte, the even row in the low four bits; for an odd count the last high
        // nibble is 0, which readMarks checks.
        for (std::uint64_t row = first; row < end; row += 2) {
            const std::uint8_t high = row + 1 < end ? marks.bits(row + 1) : 0;
            out.u8(static_cast<std::uint8_t>(marks.bits(row) | (high << 4)));
        }
    }
    const auto& customs = marks.customs();
    // The custom cells of rows [first, end) in key order, which readMarks requires as strictly
    // rising keys.
    const auto from = customs.lower_bound(first * kMarkColumnCount);
    const auto to = customs.lower_bound(end * kMarkColumnCount);
    out.u64(static_cast<std::uint64_t>(std::distance(from, to)));
    for (auto cell = from; cell != to; ++cell) {
        // Row and column are recovered from the key, the reverse of customKey.
        out.varint(cell->first / kMarkColumnCount);
        out.u8(static_cast<std::uint8_t>(kFirstMarkColumn + cell->first % kMarkColumnCount));
        out.text(cell->second);
    }
}

// Rows as runs against the marks before them; false when the runs do not
// cover the rows exactly.
// Rows that kept their marks are left as they are in `marks`.
bool readRuns(ByteReader& in, std::uint64_t first, std::uint64_t count, MarkCells& marks) {
    // The runs come as one length-prefixed text, so `in` moves past the whole block before any run
    // is decoded.
    ByteReader runs(in.text());
    if (!in.ok()) {
        return false;
    }
    std::uint64_t index = 0;
    while (index < count && runs.left() > 0) {
        const std::uint64_t run = runs.varint();
        const bool set = (run & 1) != 0;
        const std::uint64_t length = set ? run >> kRunLengthShift : run >> 1;
        const auto pattern = static_cast<std::uint8_t>((run >> 1) & 0x0F);
        // A zero-length run would never advance index, and a run longer than the rows left would
        // write rows outside the range.
        if (!runs.ok() || length == 0 || length > count - index) {
            return false;
        }
        for (std::uint64_t n = 0; n < length; ++n, ++index) {
            if (set) {
                marks.setBits(first + index, pattern);
            }
        }
    }
    // The runs must cover exactly count rows with no bytes left over; for count 0 the text must be
    // empty.
    return index == count && runs.left() == 0;
}

// Rows [first, first + count) of `marks`, read in place; rows the marks lack
// are added once the form is known to hold them. Runs against the marks before
// (`runsAllowed`) leave the rows that kept theirs.
bool readMarks(ByteReader& in, std::uint64_t first, std::uint64_t count, MarkCells& marks,
               bool runsAllowed = false) {
    // Rows may already have changed when this returns false.
    const std::uint8_t form = in.u8();
    const bool uniform = form == kUniform;
    // The nibble form needs (count + 1) / 2 bytes. Checking that before addRows keeps a damaged
    // count from growing marks beyond what the input can hold. Runs are refused unless runsAllowed
    // is set.
    if (!in.ok() || form > kRuns || (form == kRuns && !runsAllowed) ||
        (form == kNibbles && (count + 1) / 2 > in.left())) {
        return false;
    }
    if (marks.rowCount() < first + count) {
        marks.addRows(first + count - marks.rowCount());
    }
    if (form == kRuns) {
        if (!readRuns(in, first, count, marks)) {
            return false;
        }
    } else if (uniform) {
        const std::uint8_t pattern = in.u8();
        if (pattern > 0x0F) {
            return false;
        }
        for (std::uint64_t index = 0; index < count; ++index) {
            marks.setBits(first + index, pattern);
        }
    } else {
        const std::string_view packed = in.bytes((count + 1) / 2);
        for (std::uint64_t index = 0; index < count; ++index) {
            const auto pair = static_cast<std::uint8_t>(packed[index / 2]);
            marks.setBits(first + index,
                          static_cast<std::uint8_t>(index % 2 == 0 ? pair & 0x0F : pair >> 4));
        }
        // The unused high nibble of an odd count must be zero, so each set of marks has a single
        // nibble encoding.
        if (count % 2 == 1 && (static_cast<std::uint8_t>(packed.back()) >> 4) != 0) {
            return false;
        }
    }
    const std::uint64_t customCount = in.u64();
    // Each cell takes at least three bytes (row, column and text length), so a larger count cannot
    // be met and is refused before the loop.
    if (!in.ok() || customCount > in.left() / 3) {
        return false;
    }
    // The range's old custom cells go first, so cells absent from the block do not survive the
    // read; cells of other rows stay.
    marks.clearCustoms(first, count);
    std::uint64_t previousKey = 0;
    for (std::uint64_t n = 0; n < customCount; ++n) {
        const std::uint64_t row = in.varint();
        const int column = in.u8();
        const std::string_view text = in.text();
        if (!in.ok() || row < first || row - first >= count || column < kFirstMarkColumn ||
            column >= kItemColumnCount || text.empty() || text == kMarkText ||
            text.find('\0') != std::string_view::npos) {
            return false;
        }
        const std::uint64_t key = customKey(row, column);
        const auto bit = static_cast<std::uint8_t>(1u << (column - kFirstMarkColumn));
        // Keys must strictly rise, which rules out duplicates. A text is accepted only on a cell
        // whose mark bit is set: column kFirstMarkColumn + 2 needs bit 4 in the row's pattern.
        if ((n > 0 && key <= previousKey) || (marks.bits(row) & bit) == 0) {
            return false;
        }
        previousKey = key;
        marks.setCustom(row, column, std::string(text));
    }
    return in.ok();
}

// Writes the part common to all three headers: the magic bytes, kFormatVersion and the set id.
void writeHeaderStart(ByteWriter<std::string>& out, std::string_view magic, std::uint64_t setId) {
    for (char c : magic) {
        out.u8(static_cast<std::uint8_t>(c));
    }
    out.u32(kFormatVersion);
    out.u64(setId);
}

// Checks the magic and the version at the start of a file.
Damage readHeaderStart(ByteReader& in, std::string_view magic, std::uint32_t* version = nullptr) {
    // A short input yields a short read, which cannot equal the magic.
    if (in.bytes(magic.size()) != magic) {
        return Damage::Damaged;
    }
    const std::uint32_t found = in.u32();
    if (!in.ok()) {
        return Damage::Damaged;
    }
    // The version found is reported even when it differs, so a caller can tell which version a
    // WrongVersion file has.
    if (version != nullptr) {
        *version = found;
    }
    // Only the magic and the version are read here; each caller reads the set id and the rest.
    return found == kFormatVersion ? Damage::None : Damage::WrongVersion;
}

// Applies a log to the state just read from the copy. Marks records change rows in place, and
// time, step and unsaved end at the values of the last whole record.
Damage replayLog(std::string_view log, CopyState& state) {
    if (log.size() < kLogHeaderSize) {
        return Damage::None;  // cut short while the log was started afresh
    }
    ByteReader header(log.substr(0, kLogHeaderSize));
    if (const Damage damage = readHeaderStart(header, kLogMagic); damage != Damage::None) {
        return damage;
    }
    const std::uint64_t setId = header.u64();
    const std::uint64_t generation = header.u64();
    // A bad header CRC is passed over only when nothing follows the header; with records after it,
    // the log counts as damaged.
    if (!crcHolds(log.substr(0, kLogHeaderSize))) {
        return log.size() == kLogHeaderSize ? Damage::None : Damage::Damaged;
    }
    // A log from another set, or from a generation newer than the copy, cannot be replayed on that
    // copy.
    if (setId != state.setId || generation > state.generation) {
        return Damage::Damaged;
    }
    if (generation < state.generation) {
        return Damage::None;  // written before the copy, which holds its steps
    }
    std::string_view rest = log.substr(kLogHeaderSize);
    std::string_view payload;
    for (;;) {
        const RecordRead read = nextRecord(rest, payload);
        if (read == RecordRead::End) {
            return Damage::None;
        }
        // A torn last record ends the replay without damage. The records before it stay applied,
        // and logTornTail tells the caller.
        if (read == RecordRead::Torn) {
            state.logTornTail = true;
            return Damage::None;
        }
        if (read == RecordRead::Damaged) {
            return Damage::Damaged;
        }
        ByteReader in(payload);
        const std::uint8_t kind = in.u8();
        const std::int64_t time = in.i64();
        const std::uint64_t step = in.u64();
        const bool unsaved = in.flag();
        if (kind == kMarksKind) {
            const std::uint64_t first = in.u64();
            const std::uint64_t count = in.u64();
            const std::uint64_t rowCount = state.marks.rowCount();
            // Written as first > rowCount || count > rowCount - first, this bounds the range
            // without computing first + count, which could overflow. A marks record can only
            // change rows the copy already has, so readMarks adds no rows here.
            if (!in.ok() || first > rowCount || count > rowCount - first ||
                !readMarks(in, first, count, state.marks, true)) {
                return Damage::Damaged;
            }
        } else if (kind != kStateKind) {
            // Any other kind, rows records included, damages the log.
            return Damage::Damaged;
        }
        // A payload with bytes left over is damaged, even when its marks read well.
        if (!in.ok() || in.left() != 0) {
            return Damage::Damaged;
        }
        // Reached only once the record has been read whole, so time, step and unsaved follow the
        // last good record.
        state.time = time;
        state.step = step;
        state.unsaved = unsaved;
    }
}

bool isText(std::string_view text) {
    return text.find('\0') == std::string_view::npos;
}

bool readPlainRows(ByteReader& in, std::uint64_t count, ItemTable& table) {
    // Room for count more rows is made before appending; readRows has already bounded count by the
    // bytes left.
    table.reserve(table.rowCount() + count, 0);
    for (std::uint64_t n = 0; n < count; ++n) {
        const std::string_view number = in.text();
        const std::string_view name = in.text();
        if (!in.ok() || !isText(number) || !isText(name)) {
            return false;
        }
        table.appendRow(number, name);
    }
    return true;
}

// The number as the table stores it plainly; nothing for a text it keeps aside.
std::optional<std::uint32_t> plainNumber(std::string_view text) {
    // Accepts exactly the decimal texts without leading zeros, so printing the value gives the
    // text back. "42" gives 42, while "042", "" and "12a" give nothing.
    if (text.empty() || text.size() > 10 || (text[0] == '0' && text.size() > 1)) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // 0xFFFFFFFF itself is excluded: "4294967295" and any larger ten-digit text give nothing.
    return value < 0xFFFFFFFFu ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(value))
                               : std::nullopt;
}

// Rows with their records, appended as a load appends them: the records become
// one text, CR LF between them, as in an export.
bool readRowsWithRecords(ByteReader& in, std::uint64_t count, ItemTable& table) {
    // Views into the payload. Every row is read and checked before anything is added, so a bad row
    // leaves the table as it was before this record.
    struct Row {
        std::string_view number;
        std::string_view name;
        std::string_view record;
    };
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(count));
    std::size_t bytes = 0;
    for (std::uint64_t n = 0; n < count; ++n) {
        Row row{in.text(), in.text(), in.text()};
        if (!in.ok() || !isText(row.number) || !isText(row.name) || !isText(row.record)) {
            return false;
        }
        // Adds up exactly the final size of source: each record, its CR LF and its name.
        bytes += row.record.size() + 2 + row.name.size();
        rows.push_back(row);
    }
    // The records first, then the names: the batch takes both from one text.
    std::string source;
    source.reserve(bytes);
    for (const Row& row : rows) {
        source.append(row.record).append("\r\n");
    }
    const std::size_t namesStart = source.size();
    for (const Row& row : rows) {
        source.append(row.name);
    }
    const std::size_t firstRow = table.rowCount();
    std::vector<std::pair<std::size_t, std::string_view>> keptAside;
    {
        // The batch takes slices of source, with records at recordAt and names at nameAt. Both
        // offsets advance row by row in the order in which source was built.
        ItemTable::SliceBatch batch(table, source);
        batch.reserve(rows.size(), source.size() - namesStart);
        std::size_t recordAt = 0;
        std::size_t nameAt = namesStart;
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const Row& row = rows[index];
            // A number that is not plain goes in as 0 and is remembered with its row index;
            // setCell gives those rows their text after the batch has finished.
            const std::optional<std::uint32_t> number = plainNumber(row.number);
            if (!number) {
                keptAside.emplace_back(index, row.number);
            }
            batch.append(number.value_or(0),
                         std::string_view(source).substr(nameAt, row.name.size()),
                         std::string_view(source).substr(recordAt, row.record.size()));
            // Skips the two bytes of CR LF after each record.
            recordAt += row.record.size() + 2;
            nameAt += row.name.size();
        }
        batch.finish();
    }
    // firstRow is the row count before the batch, so firstRow + index is the row that this record
    // appended.
    for (const auto& [index, number] : keptAside) {
        table.setCell(firstRow + index, NumberColumn, number);
    }
    return true;
}

}  // namespace

// New rows start with no mark bits and no custom cells.
void MarkCells::addRows(std::uint64_t count) {
    bits_.resize(bits_.size() + count, 0);
}

// The snapshot's rows must already exist in bits_, since nothing is grown here. The span's custom
// cells are cleared before the snapshot's are set, so cells the snapshot lacks are removed.
void MarkCells::assign(const MarkSnapshot& rows) {
    const RowSpan span = rows.rows();
    for (std::size_t index = 0; index < span.end - span.first; ++index) {
        bits_[span.first + index] = rows.bitsOf(index);
    }
    clearCustoms(span.first, span.end - span.first);
    for (const MarkSnapshot::CustomCell& cell : rows.customs()) {
        setCustom(cell.row, cell.column, cell.text);
    }
}

// The keys of row r lie in [r * kMarkColumnCount, (r + 1) * kMarkColumnCount), so these bounds
// take all the cells of rows [first, first + count) and no others.
void MarkCells::clearCustoms(std::uint64_t first, std::uint64_t count) {
    customs_.erase(customs_.lower_bound(first * kMarkColumnCount),
                   customs_.lower_bound((first + count) * kMarkColumnCount));
}

// Replaces any text already at that cell.
void MarkCells::setCustom(std::uint64_t row, int column, std::string text) {
    customs_[customKey(row, column)] = std::move(text);
}

// Copies only the bits of rows [first, first + count), which must lie within other's rows; custom
// cells are not copied. bits_ grows to other's size first, so the destination range exists.
void MarkCells::copyBits(const MarkCells& other, std::uint64_t first, std::uint64_t count) {
    if (bits_.size() < other.bits_.size()) {
        bits_.resize(other.bits_.size(), 0);
    }
    std::copy(other.bits_.begin() + static_cast<std::ptrdiff_t>(first),
              other.bits_.begin() + static_cast<std::ptrdiff_t>(first + count),
              bits_.begin() + static_cast<std::ptrdiff_t>(first));
}

// Counts the rows that have at least one mark bit; custom cells are not counted.
std::uint64_t MarkCells::markedRows() const {
    std::uint64_t marked = 0;
    for (std::uint8_t bits : bits_) {
        marked += bits != 0 ? 1 : 0;
    }
    return marked;
}

// Writes the bits of every row in bits_, then the custom texts, with row and column recovered from
// each key as customKey built it.
void MarkCells::copyInto(ItemTable& table) const {
    for (std::size_t row = 0; row < bits_.size(); ++row) {
        table.setMarkBits(row, bits_[row]);
    }
    for (const auto& [key, text] : customs_) {
        table.setCell(static_cast<std::size_t>(key / kMarkColumnCount),
                      kFirstMarkColumn + static_cast<int>(key % kMarkColumnCount), text);
    }
}

// 24 bytes, matching kRowsHeaderSize: magic, version, set id and CRC.
std::string rowsFileHeader(std::uint64_t setId) {
    std::string bytes;
    ByteWriter out(bytes);
    writeHeaderStart(out, kRowsMagic, setId);
    writeCrc(bytes);
    return bytes;
}

// 32 bytes, matching kLogHeaderSize. replayLog compares the generation with the copy's.
std::string logFileHeader(std::uint64_t setId, std::uint64_t generation) {
    std::string bytes;
    ByteWriter out(bytes);
    writeHeaderStart(out, kLogMagic, setId);
    out.u64(generation);
    writeCrc(bytes);
    return bytes;
}

// The field order must match readCopy: header start, generation, time, step, unsaved byte, row
// count, then every row's marks. The CRC covers all of it.
std::string copyFile(std::uint64_t setId, std::uint64_t generation, std::int64_t time,
                     std::uint64_t step, bool unsaved, const MarkCells& marks) {
    std::string bytes;
    bytes.reserve(64 + marks.rowCount() / 2);
    ByteWriter out(bytes);
    writeHeaderStart(out, kCopyMagic, setId);
    out.u64(generation);
    out.i64(time);
    out.u64(step);
    out.u8(unsaved ? 1 : 0);
    out.u64(marks.rowCount());
    // No before state is passed, so the marks are never written as runs, which readCopy's
    // readMarks would refuse.
    writeMarks(out, marks, 0, marks.rowCount());
    writeCrc(bytes);
    return bytes;
}

// Writes the payload readRows expects: kind, time, first, count, export path, separator and a
// records flag. Then come each row's number, name and, when flagged, its record.
RecordBytes rowsRecord(std::int64_t time, const ItemTable& table, std::size_t first,
                       std::size_t count, std::string_view exportPath, char fieldSeparator) {
    RecordBytes record = startRecord<RecordBytes>();
    ByteWriter out(record);
    out.u8(kRowsKind);
    out.i64(time);
    out.u64(first);
    out.u64(count);
    out.text(exportPath);
    out.u8(static_cast<std::uint8_t>(fieldSeparator));
    // The flag is set when any row in the range has a record; every row then carries one, empty
    // ones included.
    bool withRecords = false;
    for (std::size_t row = first; row < first + count && !withRecords; ++row) {
        withRecords = !table.record(row).empty();
    }
    out.u8(withRecords ? 1 : 0);
    // Written straight into the text, room made in big steps: this runs on the
    // interface thread, once per row of a load.
    std::size_t used = record.size();
    std::size_t nameBytes = 0;
    // The names' total size is a single subtraction only when the table keeps its names in row
    // order. Otherwise the first size covers only the per-row room, and the loop grows the text.
    if (count > 0 && table.namesInRowOrder()) {
        nameBytes = table.nameEnd(first + count - 1) - table.nameOffset(first);
    }
    // 16 bytes a row on top of the names; the check in the loop makes room for whatever this
    // leaves out.
    record.resize(used + count * 16 + nameBytes);
    // Writes the length in seven-bit groups, lowest first, with the high bit set on all but the
    // last, then the bytes; readRows reads these back with ByteReader::text. Example: length 300
    // gives 0xAC 0x02, and length 0 gives a single 0.
    const auto put = [&record, &used](std::string_view text) {
        std::size_t length = text.size();
        do {
            record[used++] = static_cast<char>(length >= 0x80 ? (length & 0x7F) | 0x80 : length);
            length >>= 7;
        } while (length > 0);
        std::memcpy(record.data() + used, text.data(), text.size());
        used += text.size();
    };
    for (std::size_t row = first; row < first + count; ++row) {
        const std::string number = table.cell(row, NumberColumn);
        const std::string_view name = table.name(row);
        const std::string_view fields = withRecords ? table.record(row) : std::string_view();
        // Each of the three lengths takes at most ten bytes, hence 30 on top of the texts. Growing
        // by half at a time keeps resizes few over a large load.
        const std::size_t most = 30 + number.size() + name.size() + fields.size();
        if (record.size() - used < most) {
            record.resize(std::max(record.size() * 3 / 2, used + most));
        }
        put(number);
        put(name);
        if (withRecords) {
            put(fields);
        }
    }
    // Drops the room left unused by the last resize.
    record.resize(used);
    return record;
}

// When before is given, writeMarks may write runs against it. replayLog decodes them against the
// marks replayed up to this record, so before has to match those.
std::string marksRecord(std::int64_t time, std::uint64_t step, bool unsaved, const MarkCells& marks,
                        std::uint64_t first, std::uint64_t count, const MarkCells* before) {
    std::string record = startRecord();
    record.reserve(kRecordHeaderSize + 64 + count / 2);
    ByteWriter out(record);
    out.u8(kMarksKind);
    out.i64(time);
    out.u64(step);
    out.u8(unsaved ? 1 : 0);
    out.u64(first);
    out.u64(count);
    writeMarks(out, marks, first, count, before);
    sealRecord(record);
    return record;
}

// A record that moves only time, step and unsaved and carries no marks.
std::string stateRecord(std::int64_t time, std::uint64_t step, bool unsaved) {
    std::string record = startRecord();
    ByteWriter out(record);
    out.u8(kStateKind);
    out.i64(time);
    out.u64(step);
    out.u8(unsaved ? 1 : 0);
    sealRecord(record);
    return record;
}

// Fills state from the copy, then replays the log on it; whatever Damage the log gives is the
// result.
Damage readCopy(std::string_view copy, std::string_view log, CopyState& state,
                std::uint64_t maxRows) {
    ByteReader in(copy);
    if (const Damage damage = readHeaderStart(in, kCopyMagic, &state.version);
        damage != Damage::None) {
        return damage;
    }
    if (!crcHolds(copy)) {
        return Damage::Damaged;
    }
    in = ByteReader(copy.substr(0, copy.size() - 4));
    // Skips the magic and the version, which have already been checked.
    in.bytes(kCopyMagic.size() + 4);
    state.setId = in.u64();
    state.generation = in.u64();
    state.time = in.i64();
    state.step = in.u64();
    state.unsaved = in.flag();
    const std::uint64_t rowCount = in.u64();
    // The row count is capped by the caller's maxRows and by kMaxRows before any row is made.
    if (!in.ok() || rowCount > std::min(maxRows, kMaxRows)) {
        return Damage::Damaged;
    }
    // The marks start empty, so readMarks adds exactly rowCount rows.
    state.marks = MarkCells();
    if (!readMarks(in, 0, rowCount, state.marks) || in.left() != 0) {
        return Damage::Damaged;
    }
    return replayLog(log, state);
}

// Appends to table the rows the copy counts, taken in order from the rows file's load records, and
// lists each load in loads. Rows already appended stay in the table when damage is returned.
Damage readRows(std::string_view rows, std::uint64_t setId, std::uint64_t rowCount,
                ItemTable& table, std::vector<LoadRecord>& loads) {
    ByteReader header(rows.substr(0, kRowsHeaderSize));
    if (const Damage damage = readHeaderStart(header, kRowsMagic); damage != Damage::None) {
        return damage;
    }
    // The header's set id must be the copy's, and the header must pass its CRC.
    if (header.u64() != setId || !crcHolds(rows.substr(0, kRowsHeaderSize))) {
        return Damage::Damaged;
    }
    std::string_view rest = rows.substr(kRowsHeaderSize);
    std::uint64_t read = 0;
    // Stops once rowCount rows have been read; records after them are not read.
    while (read < rowCount) {
        std::string_view payload;
        if (nextRecord(rest, payload) != RecordRead::Whole) {
            return Damage::Damaged;  // the copy counts rows that are not there
        }
        ByteReader in(payload);
        const std::uint8_t kind = in.u8();
        // The record's time is read past and not kept.
        in.i64();
        const std::uint64_t first = in.u64();
        const std::uint64_t count = in.u64();
        const std::string_view path = in.text();
        const auto separator = static_cast<char>(in.u8());
        const bool withRecords = in.flag();
        // Records must follow one another without gaps (first == read) and never run past
        // rowCount. Each row takes at least two or three length bytes, so a larger count is
        // refused before the table makes room.
        if (!in.ok() || kind != kRowsKind || first != read || count > rowCount - read ||
            count > in.left() / (withRecords ? 3 : 2)) {
            return Damage::Damaged;
        }
        if (withRecords ? !readRowsWithRecords(in, count, table)
                        : !readPlainRows(in, count, table)) {
            return Damage::Damaged;
        }
        if (in.left() != 0) {
            return Damage::Damaged;
        }
        loads.push_back({std::string(path), first, count, separator});
        read += count;
    }
    return Damage::None;
}

}  // namespace bestitem::recovery
