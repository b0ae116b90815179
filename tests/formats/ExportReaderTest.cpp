#include "formats/ExportReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/FileBytes.h"

#include "tests/TempDir.h"

namespace bestitem {
namespace {

using namespace std::string_literals;
using testing::TempDir;
using testing::writeBytes;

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
        const std::string path = dir.file("export.txt");
        writeBytes(path, c.bytes);
        ReadOutcome outcome = ReadOutcome::Unreadable;
        const FileBytes file = FileBytes::readWhole(path, &outcome);
        EXPECT_EQ(outcome, ReadOutcome::Read) << c.title;
        const TextView text(file.bytes().data(), file.size());
        EXPECT_EQ(text, TextView(c.bytes).substr(0, c.bytes.find('\0'))) << c.title;
        const ItemTable table = tableOf(text);
        EXPECT_EQ(namesOf(table), c.names) << c.title;
        for (std::size_t row = 0; row < table.rowCount(); ++row) {
            EXPECT_EQ(table.cell(row, 0), std::to_string(row + 1)) << c.title;
        }
    }
}

TEST(ReadExport, FailuresReadAsNothing) {
    TempDir dir;
    for (const std::string& path : {dir.file("missing.txt"), dir.folder(), ""s}) {
        ReadOutcome outcome = ReadOutcome::Read;
        const FileBytes file = FileBytes::readWhole(path, &outcome);
        EXPECT_EQ(outcome, ReadOutcome::Unreadable) << path;
        EXPECT_EQ(file.size(), 0u) << path;
    }
}

TEST(ReadExport, BigFilesAreReadInChunksWithProgress) {
    TempDir dir;
    std::string big(20 << 20, 'x');  // several chunks
    big += "\r\n1;Big;y";
    writeBytes(dir.file("big.txt"), big);
    std::vector<std::uint64_t> done;
    FileBytes read = FileBytes::readWhole(dir.file("big.txt"), nullptr,
                                          [&done](std::uint64_t bytes, std::uint64_t total) {
                                              EXPECT_EQ(total, 20u * 1024 * 1024 + 9);
                                              done.push_back(bytes);
                                              return true;
                                          });
    FileBytes moved = std::move(read);
    ASSERT_EQ(moved.size(), big.size());
    EXPECT_EQ(namesOf(tableOf(TextView(moved.bytes().data(), moved.size()))),
              (std::vector<std::string>{"", "Big"}));
    ASSERT_GE(done.size(), 3u);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), big.size());

    ReadOutcome outcome = ReadOutcome::Read;
    const FileBytes stopped = FileBytes::readWhole(
        dir.file("big.txt"), &outcome, [](std::uint64_t, std::uint64_t) { return false; });
    EXPECT_EQ(outcome, ReadOutcome::Stopped);
    EXPECT_EQ(stopped.size(), 0u);
}

TEST(AppendExportRows, AllOrNothing) {
    ItemTable table;
    appendExportRows(table, "1;A;x");
    table.setCell(0, PremiumColumn, kMarkText);
    EXPECT_THROW(appendExportRows(table, "1;B;x\r\n2;C;y\r\n3;D;z", 2), std::length_error);
    ASSERT_EQ(table.rowCount(), 1u);
    EXPECT_EQ(table.name(0), "A");
    EXPECT_EQ(table.markBits(0), 1u);
    EXPECT_EQ(appendExportRows(table, "1;B;x\r\n2;C;y", 2), 2u);
    EXPECT_EQ(namesOf(table), (std::vector<std::string>{"A", "B", "C"}));
}

}  // namespace
}  // namespace bestitem
