// The records rows keep, and the ";"-fields of a record.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/ExportFile.h"
#include "formats/ExportReader.h"
#include "formats/RecordFields.h"
#include "tests/TempDir.h"

namespace bestitem {
namespace {

using namespace std::string_literals;

// One entry per row; rows that were made without a record give "".
std::vector<std::string> recordsOf(const ItemTable& table) {
    std::vector<std::string> records;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        records.emplace_back(table.record(row));
    }
    return records;
}

struct RecordCase {
    const char* title;
    std::string text;
    std::vector<std::string> records;
};

// The two tests below share these cases, so loading the text directly and loading it from a file
// must keep the same records. A record never includes the CR LF that ends it.
const RecordCase kRecordCases[] = {
    {"two records and a final CR LF", "1;A;x\r\n2;B;y\r\n", {"1;A;x", "2;B;y"}},
    {"empty records between and at the end", "1;A\r\n\r\n3;C\r\n\r\n", {"1;A", "", "3;C", ""}},
    {"only empty records", "\r\n\r\n", {"", ""}},
    {"a CR LF after an odd run of high bytes stays in the record",
     "1;A;x\xB3\r\n2;B;y\r\n3;C",
     {"1;A;x\xB3\r\n2;B;y", "3;C"}},
    {"lone LF and CR are bytes of the record", "1;a\nb\r;c\r\n2", {"1;a\nb\r;c", "2"}},
    {"GBK records",
     "1;\xB3\xA4\xBD\xA3;5\r\n2;\xB6\xDC;7",
     {"1;\xB3\xA4\xBD\xA3;5", "2;\xB6\xDC;7"}},
};

TEST(KeptRecords, EveryRowKeepsItsRecord) {
    for (const RecordCase& c : kRecordCases) {
        ItemTable table;
        appendExportRows(table, c.text);
        EXPECT_EQ(recordsOf(table), c.records) << c.title;
        // Asking for the row one past the last gives "".
        EXPECT_EQ(table.record(table.rowCount()), "") << c.title;  // outside the table
    }
}

TEST(KeptRecords, TheFileItselfIsKeptWithTheSameRecords) {
    testing::TempDir dir;
    for (const RecordCase& c : kRecordCases) {
        testing::writeBytes(dir.file("export.txt"), c.text);
        ItemTable table;
        const std::size_t before = table.memoryBytes();
        // The call returns how many rows it appended, which is one per record.
        EXPECT_EQ(appendExportFile(table, FileBytes::readWhole(dir.file("export.txt"))),
                  c.records.size())
            << c.title;
        EXPECT_EQ(recordsOf(table), c.records) << c.title;
        EXPECT_GE(table.memoryBytes(), before) << c.title;
    }
}

TEST(KeptRecords, AcrossLoadsAndRowsMadeOtherwise) {
    testing::TempDir dir;
    testing::writeBytes(dir.file("second.txt"), "1;C;7\r\n2;D;8");
    ItemTable table;
    appendExportRows(table, "1;A;5\r\n2;B;6\r\n");
    // appendRow and appendRows make rows without records, and those rows hold "" where the
    // expected list below puts them.
    table.appendRow("9", "Made");
    std::string third = "1;E;9";
    appendExportFile(table, FileBytes::readWhole(dir.file("second.txt")));
    const std::vector<std::string_view> names = {"F", "G"};
    table.appendRows(names);
    appendExportRows(table, third);
    third.assign(third.size(), 'x');  // a load copies what it keeps
    // Rows from text, from appendRow, from a file and from appendRows stay in the order they were
    // added.
    EXPECT_EQ(recordsOf(table),
              (std::vector<std::string>{"1;A;5", "2;B;6", "", "1;C;7", "2;D;8", "", "", "1;E;9"}));
    EXPECT_EQ(table.name(2), "Made");
    EXPECT_EQ(table.name(7), "E");
}

TEST(KeptRecords, AFailedLoadLeavesTheRecordsAsTheyWere) {
    testing::TempDir dir;
    testing::writeBytes(dir.file("three.txt"), "1;B;x\r\n2;C;y\r\n3;D;z");
    ItemTable table;
    appendExportRows(table, "1;A;5");
    // Both the text and the file hold three records and throw with 2. Neither failure leaves rows
    // behind, and later appends go on after "1;A;5" as usual.
    EXPECT_THROW(appendExportRows(table, "1;B;x\r\n2;C;y\r\n3;D;z", 2), std::length_error);
    EXPECT_THROW(appendExportFile(table, FileBytes::readWhole(dir.file("three.txt")), 2),
                 std::length_error);
    EXPECT_EQ(recordsOf(table), (std::vector<std::string>{"1;A;5"}));
    table.appendRow("2", "After");
    appendExportRows(table, "1;B;x");
    EXPECT_EQ(recordsOf(table), (std::vector<std::string>{"1;A;5", "", "1;B;x"}));
}

TEST(KeptRecords, ABatchRefusesRecordsThatDoNotFollowOneAnother) {
    const std::string text = "1;A\r\n2;B\r\n3;C";
    ItemTable table;
    appendExportRows(table, "0;Z");
    {
        // The batch takes views into text. append gets a number, a name view and a record view,
        // and each record must follow the one before it in that text: "1;A" is at 0, "2;B" at 5
        // and "3;C" at 10.
        ItemTable::SliceBatch batch(table, text);
        const TextView source = text;
        batch.append(1, source.substr(2, 1), source.substr(0, 3));
        // Skips the second record.
        EXPECT_THROW(batch.append(2, source.substr(12, 1), source.substr(10, 3)),
                     std::invalid_argument);
        const std::string elsewhere = "2;B";
        // Equal bytes from another string are refused as well, because the record must lie in the
        // batch's own text.
        EXPECT_THROW(batch.append(2, source.substr(7, 1), elsewhere), std::invalid_argument);
    }
    // The batch was dropped without finish(), so the row it accepted is not kept either.
    EXPECT_EQ(recordsOf(table), (std::vector<std::string>{"0;Z"}));
}

TEST(KeptRecords, RowsWithoutRecordsAmongRowsWithThem) {
    const std::string text = "1;A\r\n2;B";
    ItemTable table;
    ItemTable::SliceBatch batch(table, text);
    const TextView source = text;
    batch.append(1, source.substr(2, 1), source.substr(0, 3));
    // A name view with no record gives that row "" as its record.
    batch.append(2, source.substr(7, 1));  // a row of its name only
    batch.append(3, source.substr(7, 1), source.substr(5, 3));
    batch.finish();
    EXPECT_EQ(recordsOf(table), (std::vector<std::string>{"1;A", "", "2;B"}));
    EXPECT_EQ(table.name(1), "B");
}

struct FieldCase {
    std::string record;
    std::vector<std::string> fields;  // $1, $2, ...; the record has these and no more
};

// Fields split at the visible ";" under the byte-pair rule. An empty record has no fields. With
// exactly two fields the second is empty, because the name has no closing ";". splitFields,
// FieldCursor and recordField must agree, and numbers past the last field, and $0, give "".
TEST(RecordFields, Table) {
    const FieldCase cases[] = {
        {"1;Sword;5", {"1", "Sword", "5"}},
        {"", {}},
        {";", {"", ""}},
        {";;", {"", "", ""}},
        {"abc", {"abc"}},
        // The name needs its closing ";", as nameOfRecord has it.
        {"1;Sword", {"1", ""}},
        {"1;;", {"1", "", ""}},
        {"1;Sword;", {"1", "Sword", ""}},
        {"1;Sword;5;;x", {"1", "Sword", "5", "", "x"}},
        // A ";" or "\" as the second byte of a pair belongs to its character.
        {"1;\x81;;5;6", {"1", "\x81;", "5", "6"}},
        {"1;\x95\\;5", {"1", "\x95\\", "5"}},
        {"1;\xB3\xA4\xBD\xA3;5", {"1", "\xB3\xA4\xBD\xA3", "5"}},
        {"1\xE5;a;b;c", {"1\xE5;a", "b", "c"}},
        {"1;a;\xB3", {"1", "a", "\xB3"}},
        {"1;\xB3\xA4\xBD;x;y", {"1", "\xB3\xA4\xBD;x", "y"}},
        {" 1 ;a b; ", {" 1 ", "a b", " "}},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(countFields(c.record), c.fields.size()) << c.record;
        // The "junk" fill and two extra slots check that slots past the last field come back
        // empty.
        std::vector<TextView> split(c.fields.size() + 2, "junk");
        EXPECT_EQ(splitFields(c.record, split), c.fields.size()) << c.record;
        FieldCursor cursor(c.fields.size() + 2);
        cursor.reset(c.record);
        for (std::size_t number = 1; number <= c.fields.size() + 2; ++number) {
            const std::string expected = number <= c.fields.size() ? c.fields[number - 1] : "";
            EXPECT_EQ(recordField(c.record, number), expected) << c.record << " $" << number;
            EXPECT_EQ(split[number - 1], expected) << c.record << " $" << number;
            EXPECT_EQ(cursor.field(number), expected) << c.record << " $" << number;
        }
        EXPECT_EQ(recordField(c.record, 0), "");
        EXPECT_EQ(recordField(c.record, 2), nameOfRecord(c.record)) << c.record;
    }
}

// The fields as the byte-pair scan finds them, one byte after the other.
std::vector<std::string> slowFields(const std::string& record) {
    std::vector<std::string> fields;
    if (record.empty()) {
        return fields;
    }
    std::size_t start = 0;
    for (std::size_t at = 0; at < record.size();) {
        if (record[at] == ';') {
            fields.push_back(record.substr(start, at - start));
            start = ++at;
        } else {
            at += static_cast<unsigned char>(record[at]) >= 0x80 ? 2 : 1;
        }
    }
    fields.push_back(record.substr(std::min(start, record.size())));
    // Two fields means the name has no closing ";", so it is cleared, as in {"1;Sword", {"1",
    // ""}}.
    if (fields.size() == 2) {
        fields[1].clear();
    }
    return fields;
}

// Long records with runs of high bytes across the 64-byte steps of the scan.
TEST(RecordFields, LongRecordsAgreeWithAByteByByteScan) {
    // A fixed seed makes every run draw the same records.
    std::mt19937 random(7);
    // ";" is listed twice so it is drawn more often. Odd rounds draw from the first four entries
    // only, with no high bytes and no CR.
    const char bytes[] = {';', ';', 'a', '5', '\x81', '\xB3', '\xFE', '\r'};
    for (int round = 0; round < 2000; ++round) {
        std::string record;
        const std::size_t length = random() % 300;
        const bool manyHigh = round % 2 == 0;
        for (std::size_t at = 0; at < length; ++at) {
            record += bytes[random() % (manyHigh ? 8 : 4)];
        }
        const std::vector<std::string> expected = slowFields(record);
        ASSERT_EQ(countFields(record), expected.size()) << round;
        // Roughly half the fields plus one are asked for, so long records are checked with fewer
        // slots than fields and short ones with more.
        const std::size_t asked = expected.size() / 2 + 1;
        FieldCursor cursor(asked);
        cursor.reset(record);
        std::vector<TextView> split(asked);
        splitFields(record, split);
        // Counting down asks the cursor for fields from last to first.
        for (std::size_t number = asked; number >= 1; --number) {
            const std::string want = number <= expected.size() ? expected[number - 1] : "";
            ASSERT_EQ(cursor.field(number), want) << round << " $" << number;
            ASSERT_EQ(split[number - 1], want) << round << " $" << number;
        }
        ASSERT_EQ(recordField(record, 2), nameOfRecord(record)) << round;
    }
}

}  // namespace
}  // namespace bestitem
