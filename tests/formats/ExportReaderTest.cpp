/*
 * Checks that export text splits into records and names the same way on every vector path the
 * processor has, using the scalar path as the reference. namesOn and placesOn run the reader or
 * the record scan on one chosen path. namesOf turns the resulting table back into its row names
 * for comparison. The file cases go through FileBytes::readWhole first, so they also check read
 * outcomes, truncation at the first NUL, progress callbacks and stopping. The last test checks
 * that a load which throws leaves the table as it was.
 */
#include "formats/ExportReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/FileBytes.h"
#include "formats/RecordScan.h"
#include "formats/VectorPath.h"

#include "tests/TempDir.h"

namespace bestitem {
namespace {

using namespace std::string_literals;
using testing::TempDir;
using testing::writeBytes;

// Names in row order, from row 0 to rowCount() - 1; an empty table gives an empty vector.
std::vector<std::string> namesOf(const ItemTable& table) {
    std::vector<std::string> names;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        names.emplace_back(table.name(row));
    }
    return names;
}

ItemTable tableOf(TextView text) {
    ItemTable table;
    appendExportRows(table, text);
    return table;
}

// The table starts empty, so the count the reader returns must equal the rows it now holds.
std::vector<std::string> namesOn(VectorPath path, TextView text) {
    ItemTable table;
    const std::size_t appended = appendExportRowsOn(path, table, text);
    EXPECT_EQ(appended, table.rowCount());
    return namesOf(table);
}

// Places in the order the scan reports them, so two paths can be compared with a single ==.
std::vector<RecordPlace> placesOn(VectorPath path, TextView text) {
    std::vector<RecordPlace> places;
    forEachRecord(path, text, [&](const RecordPlace& place) { places.push_back(place); });
    return places;
}

// Bytes with the top bit set are read as the first byte of a pair, so the parity of count decides
// whether the byte right after the run is swallowed as a second byte; high(0) is empty.
std::string high(std::size_t count) {
    return std::string(count, '\xB3');
}

// The name is the bytes between the first two visible ";" with spaces kept, and it is empty when
// there is no second ";". In "1\xE5;a;b;c" the high byte pairs with the first ";", so the visible
// ";" are the ones around "b".
TEST(NameOfRecord, Table) {
    const std::pair<std::string, std::string> cases[] = {
        {"1;Sword;x", "Sword"},
        {";Sword;x", "Sword"},
        {"1;Sword", ""},
        {"1;;x", ""},
        {"Sword", ""},
        {"", ""},
        {"1; Sword ;x", " Sword "},
        {"1;\xB3\xA4\xBD\xA3;x", "\xB3\xA4\xBD\xA3"},
        // The ";" after an odd run of high bytes is hidden: the name runs to the next one.
        {"1;\xE5\x89\x91;x;y", "\xE5\x89\x91;x"},
        {"1\xE5;a;b;c", "b"},
        {"1;a\nb;c", "a\nb"},
    };
    for (const auto& [record, name] : cases) {
        EXPECT_EQ(nameOfRecord(record), name) << "record '" << record << "'";
    }
}

// An empty request takes the best path the processor has, the request is matched without regard to
// case, "sse" maps to Sse2, and an avx2 request without AVX2 falls back to Sse2.
TEST(VectorPath, ChoiceFollowsTheRequestWhereTheProcessorHasIt) {
    struct Case {
        const char* request;
        bool hasAvx2;
        VectorPath path;
    };
    const Case cases[] = {
        {"", true, VectorPath::Avx2},          {"", false, VectorPath::Sse2},
        {"scalar", true, VectorPath::Scalar},  {"sse2", true, VectorPath::Sse2},
        {"avx2", true, VectorPath::Avx2},      {"avx2", false, VectorPath::Sse2},
        {"AVX2", true, VectorPath::Avx2},      {"sse", false, VectorPath::Sse2},
        {"scalar", false, VectorPath::Scalar},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseVectorPath(c.request, c.hasAvx2), c.path)
            << "'" << c.request << "' " << c.hasAvx2;
    }
    const auto paths = availableVectorPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), VectorPath::Scalar);
    EXPECT_TRUE(processorHas(activeVectorPath()));
    for (VectorPath path : {VectorPath::Scalar, VectorPath::Sse2, VectorPath::Avx2}) {
        // A path the processor lacks is replaced by the last entry of availableVectorPaths().
        EXPECT_EQ(usableVectorPath(path), processorHas(path) ? path : paths.back());
    }
}

// Every path the processor has reads what the rules say: records end at a CR LF
// the byte-pair scan visits, names lie between its first two visited ";".
TEST(ReadExport, EveryPathReadsTheTrickyCases) {
    // A lone CR or LF ends nothing, a final CR LF adds no empty record, but "\r\n\r\n" at the end
    // adds one. With high(1) + "\r\n;A;" the high byte takes the CR, the LF goes unseen, and the
    // whole text is one record named "A"; high(2) pairs with itself, so the CR LF ends an empty
    // first record.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {}},
        {"\r\n", {""}},
        {"\r\n\r\n1;A;x", {"", "", "A"}},
        {"1;A;x\r\n2;B;y", {"A", "B"}},
        {"1;A;x\r\n2;B;y\r\n", {"A", "B"}},
        {"1;A;x\r\n\r\n", {"A", ""}},
        {"\r", {""}},
        {"\r\r\n", {""}},
        {"\n\r\n;A;", {"", "A"}},
        {"1;A;x\r", {"A"}},
        {";;", {""}},
        {"1;A;x\xB3", {"A"}},
        {"1;A;x;\xB3", {"A"}},
        {"1;A\xB3", {""}},
        {high(1) + "\r\n;A;", {"A"}},
        {high(2) + "\r\n;A;", {"", "A"}},
        {high(3) + "\r\n;A;", {"A"}},
        {"1;A;" + high(1) + "\r\n2;B;y", {"A"}},
        {"1;A;" + high(2) + "\r\n2;B;y", {"A", "B"}},
        {"1;" + high(3) + ";x;y", {"\xB3\xB3\xB3;x"}},
        {"1;" + high(4) + ";x;y", {high(4)}},
        {"1" + high(1) + ";a;b;c", {"b"}},
        {"1;" + high(1) + "\r\n;B;", {high(1) + "\r\n"}},
        {"1;\xB3\r\n;\xB3\r\n;", {"\xB3\r\n"}},
    };
    // Each available path must give exactly the same names for every case.
    for (VectorPath path : availableVectorPaths()) {
        for (const auto& [text, names] : cases) {
            EXPECT_EQ(namesOn(path, text), names) << vectorPathName(path) << " on '" << text << "'";
        }
    }
}

// CR LF, ";" and runs of high bytes at every place across the 16-, 32- and
// 64-byte blocks of the vector scans; what each text holds follows from how
// it is built.
TEST(ReadExport, EveryPathReadsRecordsAtEveryAlignment) {
    for (VectorPath path : availableVectorPaths()) {
        // Leads 0 to 199 move the CR LF, the ";" and the run past every offset of a 64-byte block,
        // and so of the 16- and 32-byte ones as well.
        for (std::size_t lead = 0; lead < 200; ++lead) {
            for (std::size_t run = 0; run < 4; ++run) {
                const bool evenRun = run % 2 == 0;
                // A run before the CR: an odd one takes the CR into its last pair.
                const std::string first = "1;M;" + std::string(lead, 'x') + high(run);
                for (const char* tail : {"", "\r\n", "\r\n\r\n"}) {
                    const std::string text = first + "\r\n2;N;z" + tail;
                    std::vector<std::string> names = evenRun ? std::vector<std::string>{"M", "N"}
                                                             : std::vector<std::string>{"M"};
                    // The first CR LF of the tail ends record N; only the second one adds an empty
                    // record.
                    if (std::string_view(tail) == "\r\n\r\n") {
                        names.push_back("");
                    }
                    EXPECT_EQ(namesOn(path, text), names)
                        << vectorPathName(path) << " lead " << lead << " run " << run;
                }
                // A run before ";": an odd one hides it, and the name moves on.
                const std::string record = std::string(lead, 'x') + high(run) + ";N;z;w";
                // With an odd run the ";" after it is hidden, so the first visible ";" follows "N"
                // and the name is "z".
                const std::string expected = evenRun ? "N" : "z";
                EXPECT_EQ(namesOn(path, record + "\r\n" + record),
                          (std::vector<std::string>{expected, expected}))
                    << vectorPathName(path) << " lead " << lead << " run " << run;
            }
        }
    }
}

// Records of every length back to back, and texts big enough for the reader to
// reserve rows from its first megabyte: long records first (the estimate falls
// short) and short ones first (it is too large); every path finds the same
// records as the scalar one.
TEST(ReadExport, EveryPathFindsTheScalarRecords) {
    std::string lengths;
    // The runs of 0 to 6 high bytes before "n;" vary in parity, and every third record ends in a
    // run of ";".
    for (std::size_t length = 0; length < 300; ++length) {
        lengths += std::to_string(length) + ";" + high(length % 7) + "n;" +
                   std::string(length, length % 3 == 0 ? ';' : 'y') + "\r\n";
    }
    std::string longFirst;
    // Each record is 1009 bytes, so this grows past 3 << 19 = 1,572,864 bytes, well beyond the
    // first megabyte.
    while (longFirst.size() < (std::size_t{3} << 19)) {
        longFirst += "1;" + high(4) + ";" + std::string(1000, 'z') + "\r\n";
    }
    std::string shortRecords;
    // 400,000 records of 5 bytes each, 2,000,000 bytes in all.
    for (int record = 0; record < 400'000; ++record) {
        shortRecords += ";s;\r\n";
    }
    // shortFirst is built before the short records are appended to longFirst, so each text holds
    // each block only once.
    std::string shortFirst = shortRecords + longFirst;
    longFirst += shortRecords;
    for (const std::string* text : {&lengths, &longFirst, &shortFirst}) {
        // The scalar path is the reference for the other paths, and the reader must make exactly
        // one row per scanned record.
        const std::vector<RecordPlace> scalar = placesOn(VectorPath::Scalar, *text);
        const std::vector<std::string> names = namesOn(VectorPath::Scalar, *text);
        ASSERT_EQ(names.size(), scalar.size());
        for (VectorPath path : availableVectorPaths()) {
            EXPECT_TRUE(placesOn(path, *text) == scalar) << vectorPathName(path);
            EXPECT_EQ(namesOn(path, *text), names) << vectorPathName(path);
        }
    }
}

struct FileCase {
    const char* title;
    std::string bytes;
    std::vector<std::string> names;
};

TEST(ReadExport, GbkFixtures) {
    const FileCase cases[] = {
        {"two records and a final CR LF", "1;A;x\r\n2;B;y\r\n", {"A", "B"}},
        {"empty line between records", "1;A;x\r\n\r\n2;B;y", {"A", "", "B"}},
        {"records without two ;", "1;A\r\nB\r\n\r\n", {"", "", ""}},
        {"LF-only file is one record", "1;A\n2;B;y\n3;C;z\n", {"A\n2"}},
        {"NUL after the first record",
         "1;A;x\r\n\0"
         "2;B;y\r\n"s,
         {"A"}},
        {"NUL at the start",
         "\0"
         "1;A;x"s,
         {}},
        {"two-byte characters before ;",
         "1;\xB3\xA4\xBD\xA3;x\r\n2;\xB6\xDC\xC5\xC6;y",
         {"\xB3\xA4\xBD\xA3", "\xB6\xDC\xC5\xC6"}},
        {"odd high run before ;", "1;\xE5\x89\x91;x;y\r\n2;B;z", {"\xE5\x89\x91;x", "B"}},
        {"odd high run before CR LF joins the records", "1;A;x\xB3\r\n2;B;y", {"A"}},
        {"empty file", "", {}},
        {"header line is a record", "id;name;price\r\n1;A;2", {"name", "A"}},
    };
    TempDir dir;
    for (const FileCase& c : cases) {
        // Every case rewrites the same file.
        const std::string path = dir.file("export.txt");
        writeBytes(path, c.bytes);
        ReadOutcome outcome = ReadOutcome::Unreadable;
        const FileBytes file = FileBytes::readWhole(path, &outcome);
        EXPECT_EQ(outcome, ReadOutcome::Read) << c.title;
        const TextView text(file.bytes().data(), file.size());
        // Reading stops at the first NUL; find gives npos when there is none, and substr then
        // keeps the whole string.
        EXPECT_EQ(text, TextView(c.bytes).substr(0, c.bytes.find('\0'))) << c.title;
        const ItemTable table = tableOf(text);
        EXPECT_EQ(namesOf(table), c.names) << c.title;
        // Column 0 holds the record's 1-based position in this load, not its first field; for the
        // header case it is "1", not "id".
        for (std::size_t row = 0; row < table.rowCount(); ++row) {
            EXPECT_EQ(table.cell(row, 0), std::to_string(row + 1)) << c.title;
        }
    }
}

TEST(ReadExport, FailuresReadAsNothing) {
    TempDir dir;
    // A missing file, a folder and an empty path all give Unreadable and no bytes.
    for (const std::string& path : {dir.file("missing.txt"), dir.folder(), ""s}) {
        ReadOutcome outcome = ReadOutcome::Read;
        const FileBytes file = FileBytes::readWhole(path, &outcome);
        EXPECT_EQ(outcome, ReadOutcome::Unreadable) << path;
        EXPECT_EQ(file.size(), 0u) << path;
    }
}

TEST(ReadExport, BigFilesAreReadInChunksWithProgress) {
    TempDir dir;
    // 20 << 20 x's plus the 9 bytes of "\r\n1;Big;y" give 20,971,529 bytes, which is the total
    // reported to the callback.
    std::string big(20 << 20, 'x');  // several chunks
    big += "\r\n1;Big;y";
    writeBytes(dir.file("big.txt"), big);
    std::vector<std::uint64_t> done;
    // Each callback gets the bytes read so far and the total, and returning true lets the read go
    // on.
    FileBytes read = FileBytes::readWhole(dir.file("big.txt"), nullptr,
                                          [&done](std::uint64_t bytes, std::uint64_t total) {
                                              EXPECT_EQ(total, 20u * 1024 * 1024 + 9);
                                              done.push_back(bytes);
                                              return true;
                                          });
    FileBytes moved = std::move(read);
    ASSERT_EQ(moved.size(), big.size());
    // The leading run of x's has no ";", so its name is empty.
    EXPECT_EQ(namesOf(tableOf(TextView(moved.bytes().data(), moved.size()))),
              (std::vector<std::string>{"", "Big"}));
    // The read must report at least three times, never going backwards, and end at the full size.
    ASSERT_GE(done.size(), 3u);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), big.size());

    ReadOutcome outcome = ReadOutcome::Read;
    // A callback that returns false ends the read as Stopped and keeps nothing.
    const FileBytes stopped = FileBytes::readWhole(
        dir.file("big.txt"), &outcome, [](std::uint64_t, std::uint64_t) { return false; });
    EXPECT_EQ(outcome, ReadOutcome::Stopped);
    EXPECT_EQ(stopped.size(), 0u);
}

TEST(AppendExportRows, AllOrNothing) {
    for (VectorPath path : availableVectorPaths()) {
        ItemTable table;
        appendExportRowsOn(path, table, "1;A;x");
        table.setCell(0, PremiumColumn, kMarkText);
        // With 2 as the last argument, three records throw std::length_error. The row count, the
        // name and the mark set on row 0 must all stay unchanged.
        EXPECT_THROW(appendExportRowsOn(path, table, "1;B;x\r\n2;C;y\r\n3;D;z", 2),
                     std::length_error);
        ASSERT_EQ(table.rowCount(), 1u);
        EXPECT_EQ(table.name(0), "A");
        EXPECT_EQ(table.markBits(0), 1u);
        // Two records load, and their numbers restart at 1 for this load, so row 2 carries "2".
        // nameBytes joins the names in row order.
        EXPECT_EQ(appendExportRowsOn(path, table, "1;B;x\r\n2;C;y", 2), 2u);
        EXPECT_EQ(namesOf(table), (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(table.cell(2, NumberColumn), "2");
        EXPECT_EQ(table.nameBytes(), "ABC");
    }
}

}  // namespace
}  // namespace bestitem
