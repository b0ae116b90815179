#pragma once

// The bytes of a recovery copy: three files a running program keeps current.
//   NAME.rows  the rows (number and name texts), one record per append, only
//              ever appended: rows never change once added
//   NAME.copy  the four mark cells of every row, whether marks are unsaved and
//              when the copy was brought up to date; replaced whole
//   NAME.log   changes of marks since that copy, one record each, appended
// Every file starts with a header naming the set it belongs to; the copy and
// the log name a generation too, so a log left from before the latest copy is
// told apart. A record holds its length and a CRC-32 of its bytes, so one cut
// short by a crash is told from a whole one. Numbers are little-endian.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "items/ItemTable.h"
#include "items/MarkSnapshot.h"

namespace bestitem::recovery {

inline constexpr std::uint32_t kFormatVersion = 2;

std::uint32_t crc32(std::string_view bytes);

// The mark cells of every row of a list.
class MarkCells {
public:
    std::uint64_t rowCount() const { return bits_.size(); }
    // Rows whose marks are all empty.
    void addRows(std::uint64_t count);
    // The rows must exist.
    void assign(const MarkSnapshot& rows);
    // One row's cells, as a file holds them: its mark bits, and the texts of
    // its cells other than "√" set one by one after clearCustoms().
    void setBits(std::uint64_t row, std::uint8_t bits) { bits_[row] = bits; }
    void clearCustoms(std::uint64_t first, std::uint64_t count);
    void setCustom(std::uint64_t row, int column, std::string text);
    std::uint8_t bits(std::uint64_t row) const { return bits_[row]; }
    std::uint64_t markedRows() const;
    // By row * 4 + the column's place among the mark columns.
    const std::map<std::uint64_t, std::string>& customs() const { return customs_; }
    // Writes the marks into rows [0, rowCount()) of the table.
    void copyInto(ItemTable& table) const;
    // Takes the mark bits of rows [first, first + count) of `other`, which has
    // at least as many rows (the cells kept aside stay).
    void copyBits(const MarkCells& other, std::uint64_t first, std::uint64_t count);

private:
    LargeVector<std::uint8_t> bits_;
    std::map<std::uint64_t, std::string> customs_;
};

// Bytes of a record; big ones come from large memory (see LargeMemory.h).
using RecordBytes = std::basic_string<char, std::char_traits<char>, LargeAllocator<char>>;

// What the files are made of.
std::string rowsFileHeader(std::uint64_t setId);
std::string logFileHeader(std::uint64_t setId, std::uint64_t generation);
// `step`: how many changes of marks the copy has taken in, for telling how far
// it came when it fell behind.
std::string copyFile(std::uint64_t setId, std::uint64_t generation, std::int64_t time,
                     std::uint64_t step, bool unsaved, const MarkCells& marks);
// Rows [first, first + count) of the table with their number and name texts
// and the export records they were read from, with the load's field
// separator; not yet sealed: sealRecord() computes its checksum, off the
// table's thread.
RecordBytes rowsRecord(std::int64_t time, const ItemTable& table, std::size_t first,
                       std::size_t count, std::string_view exportPath, char fieldSeparator = ';');
// The marks of rows [first, first + count) as `marks` holds them; where that
// is shorter, as runs of rows that kept their marks of `before` (the marks the
// log's reader has at this record) and runs of rows set to one pattern, as a
// key on a selection with gaps leaves them.
std::string marksRecord(std::int64_t time, std::uint64_t step, bool unsaved, const MarkCells& marks,
                        std::uint64_t first, std::uint64_t count,
                        const MarkCells* before = nullptr);
std::string stateRecord(std::int64_t time, std::uint64_t step, bool unsaved);
template <class Bytes>
void sealRecord(Bytes& record);

enum class Damage { None, WrongVersion, Damaged };

struct CopyState {
    std::uint64_t setId = 0;
    std::uint64_t generation = 0;
    std::int64_t time = 0;
    std::uint64_t step = 0;
    bool unsaved = false;
    std::uint32_t version = kFormatVersion;  // of a copy this program cannot read
    MarkCells marks;
    bool logTornTail = false;  // the log's last record was cut short and left out
};

// Reads a copy and replays its log (empty when there is none) onto it. A last
// log record cut short is left out; any other fault is damage, and so is a
// copy claiming more than `maxRows` rows (checked before any row is made).
Damage readCopy(std::string_view copy, std::string_view log, CopyState& state,
                std::uint64_t maxRows = 0x7FFFFFFF);

struct LoadRecord {
    std::string exportPath;
    std::uint64_t firstRow = 0;
    std::uint64_t rowCount = 0;
    char fieldSeparator = ';';
};

// Appends the first `rowCount` rows of a rows file to the table. Rows behind
// them (appended, but no copy covered them yet) are left out.
Damage readRows(std::string_view rows, std::uint64_t setId, std::uint64_t rowCount,
                ItemTable& table, std::vector<LoadRecord>& loads);

}  // namespace bestitem::recovery
