#include "formats/ExportForm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "formats/CodePage.h"
#include "formats/ExportFile.h"
#include "formats/ExportReader.h"
#include "formats/Utf8ToGbk.h"
#include "tests/TempDir.h"

namespace bestitem {
namespace {

using namespace std::string_literals;

std::string gbk(std::string_view utf8) {
    return encodeGbk(utf8).value();
}

struct Loaded {
    std::vector<std::string> names;
    std::vector<std::string> records;
    friend bool operator==(const Loaded&, const Loaded&) = default;
};

Loaded loadedOf(const ItemTable& table) {
    Loaded loaded;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        loaded.names.emplace_back(table.name(row));
        loaded.records.emplace_back(table.record(row));
    }
    return loaded;
}

// The rows of `text` as the program loads a file: converted in the file's
// memory where the form allows, read again when that lost the text.
Loaded loadInPlace(TextView text, ExportFindings& findings) {
    const testing::TempDir folder;
    const std::string path = folder.file("export.txt");
    testing::writeBytes(path, text);
    FileBytes file = FileBytes::readWhole(path);
    bool readAgain = false;
    std::optional<ConvertedExport> converted = convertExportInPlace(file, readAgain);
    if (readAgain) {
        file = FileBytes::readWhole(path);
        converted = convertExport(TextView(file.bytes().data(), file.size()));
    }
    ItemTable table;
    if (!converted) {
        appendExportFile(table, std::move(file));
    } else {
        findings = converted->findings;
        appendConvertedExport(table, std::move(*converted));
    }
    return loadedOf(table);
}

Loaded loadCopying(TextView text, ExportFindings* findings) {
    ItemTable table;
    std::optional<ConvertedExport> converted = convertExport(text);
    EXPECT_EQ(converted.has_value(), !detectExportForm(text).literal());
    if (!converted) {
        appendExportRows(table, text);
    } else {
        EXPECT_EQ(converted->findings.form, detectExportForm(text));
        if (findings != nullptr) {
            *findings = converted->findings;
        }
        appendConvertedExport(table, std::move(*converted));
    }
    return loadedOf(table);
}

// The rows a load makes of `text`: as read today when it is read literally.
// Converting in the file's memory makes the same rows and findings.
Loaded load(TextView text, ExportFindings* findings = nullptr) {
    ExportFindings copying;
    ExportFindings inPlace;
    const Loaded loaded = loadCopying(text, &copying);
    EXPECT_EQ(loadInPlace(text, inPlace), loaded);
    EXPECT_EQ(inPlace.form, copying.form);
    EXPECT_EQ(inPlace.namesWithoutGbk, copying.namesWithoutGbk);
    EXPECT_EQ(inPlace.namesWithoutGbkShown, copying.namesWithoutGbkShown);
    if (findings != nullptr) {
        *findings = copying;
    }
    return loaded;
}

Loaded literalLoad(TextView text) {
    ItemTable table;
    appendExportRows(table, text);
    return loadedOf(table);
}

// A header, a name GBK holds, an empty name and a name with a character GBK
// lacks (Hangul), as each kind of export writes them, and their GBK, CR LF,
// ";" twin.
TEST(ExportForm, EachKindLoadsAsItsTwin) {
    const std::string twin =
        gbk("id;name;level\r\n1;屠龙刀;5\r\n2;;3\r\n") + "3;?" + gbk("刀") + ";7\r\n";
    struct Case {
        const char* label;
        std::string text;
        ExportForm form;
    };
    const std::string utf8Records = "id;name;level\r\n1;屠龙刀;5\r\n2;;3\r\n3;한刀;7\r\n";
    const std::string quoted =
        "\"id\";\"name\";\"level\"\r\n\"1\";\"屠龙刀\";\"5\"\r\n2;\"\";3\r\n3;\"한刀\";7\r\n";
    const std::string tabs = "id\tname\tlevel\n1\t屠龙刀\t5\n2\t\t3\n3\t한刀\t7\n";
    const std::vector<Case> cases = {
        {"UTF-8", utf8Records, {.utf8 = true}},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + utf8Records, {.utf8 = true, .byteOrderMark = true}},
        {"LF", "id;name;level\n1;屠龙刀;5\n2;;3\n3;한刀;7", {.utf8 = true, .lineFeeds = true}},
        {"quoted", quoted, {.utf8 = true, .quoted = true}},
        {"tabs, LF", tabs, {.utf8 = true, .lineFeeds = true, .tabs = true}},
        {"all at once",
         "\xEF\xBB\xBF\"id\"\t\"name\"\t\"level\"\n\"1\"\t\"屠龙刀\"\t5\n2\t\t3\n3\t\"한刀\"\t7",
         {.utf8 = true, .byteOrderMark = true, .lineFeeds = true, .tabs = true, .quoted = true}},
    };
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.label);
        EXPECT_EQ(detectExportForm(kind.text), kind.form);
        ExportFindings findings;
        EXPECT_EQ(load(kind.text, &findings), literalLoad(twin));
        EXPECT_EQ(findings.namesWithoutGbk, 1u);
        EXPECT_EQ(findings.namesWithoutGbkShown, std::vector<std::string>{"한刀"});
    }
    // The same in GBK: converted nothing, found no name lacking a character.
    const std::string gbkTwin = gbk("1;长剑;5\r\n2;短剑;6\r\n");
    for (const std::string& text : {gbk("1;长剑;5\n2;短剑;6"), gbk("1\t长剑\t5\r\n2\t短剑\t6"),
                                    gbk("\"1\";\"长剑\";\"5\"\r\n\"2\";\"短剑\";\"6\"\r\n")}) {
        ExportFindings findings;
        EXPECT_FALSE(detectExportForm(text).utf8);
        EXPECT_EQ(load(text, &findings), literalLoad(gbkTwin));
        EXPECT_EQ(findings.namesWithoutGbk, 0u);
    }
}

TEST(ExportForm, QuotesAreReadAsCsvToolsWriteThemOnlyWhenConsistent) {
    const std::string text = gbk("\"1\";\"长;剑\";\"5\"\r\n\"2\";\"say \"\"hi\"\"\";\"6\"\r\n");
    ASSERT_TRUE(detectExportForm(text).quoted);
    EXPECT_EQ(load(text).names, (std::vector<std::string>{gbk("长;剑"), "say \"hi\""}));
    // A quote that does not open a field, a quote left open, a name unquoted
    // beside quoted ones: read as today.
    for (const std::string& literal :
         {"\"1\";a\"b;x\r\n"s, "\"1\";\"ab;x\r\n"s, "\"1\";\"a\";x\r\n\"2\";b;y\r\n"s,
          "1;\"a\";x\r\n2;\"b\"c;y\r\n"s}) {
        SCOPED_TRACE(literal);
        EXPECT_TRUE(detectExportForm(literal).literal());
    }
}

TEST(ExportForm, LineEndsAndTabsKeepTodaysRuleWhereTheyAreNotClear) {
    // CR LF anywhere: LF inside a record stays in the name.
    EXPECT_TRUE(detectExportForm("1;a\nb;x\r\n2;c;y").literal());
    // Tabs with ";" in the first record: ";" separates.
    EXPECT_TRUE(detectExportForm("1;a\tb;x\r\n").literal());
    // A lone CR stays inside its record in an LF file.
    EXPECT_EQ(load("1;a\rb;x\n2;c;y\n").names, (std::vector<std::string>{"a\rb", "c"}));
    // Empty lines stay empty records; no record after the last line end.
    EXPECT_EQ(load("1;a;x\n\n2;b;y\n").names, (std::vector<std::string>{"a", "", "b"}));
}

// Random GBK, CR LF, ";" exports (LF and CR inside names, odd runs of high
// bytes, ASCII) are read literally, so exactly as today.
TEST(ExportForm, GbkCrLfExportsAreReadAsToday) {
    std::mt19937 random(25);
    const auto pick = [&](int low, int high) {
        return static_cast<char>(std::uniform_int_distribution<int>(low, high)(random));
    };
    for (int file = 0; file < 2000; ++file) {
        std::string text;
        const int records = std::uniform_int_distribution<int>(1, 12)(random);
        for (int record = 0; record < records; ++record) {
            text += std::to_string(record) + ";";
            const int length = std::uniform_int_distribution<int>(0, 8)(random);
            for (int k = 0; k < length; ++k) {
                switch (std::uniform_int_distribution<int>(0, 9)(random)) {
                    case 0:
                        text += "\n";
                        break;
                    case 1:
                        text += "\r";
                        break;
                    case 2:
                        text += pick(0x81, 0xFE);
                        break;  // an odd run
                    case 3:
                        text += pick(0x20, 0x7E);
                        break;
                    default:
                        text += pick(0xB0, 0xF7);
                        text += pick(0xA1, 0xFE);
                }
            }
            text += ";" + std::to_string(record * 7) + "\r\n";
        }
        if (text.find('"') != std::string::npos || !detectExportForm(text).literal()) {
            continue;  // quoted by chance, or UTF-8 by chance: measured below
        }
        ASSERT_EQ(load(text), literalLoad(text)) << file;
    }
}

// How often GBK item exports pass for UTF-8: names of two to six characters
// drawn by frequency (a Zipf law over the characters of GB2312's first level,
// most used first, and now and then one of its second level or a symbol).
TEST(ExportForm, GbkIsRarelyTakenForUtf8) {
    std::mt19937_64 random(936);
    std::vector<double> weights;
    for (int rank = 1; rank <= 3755; ++rank) {
        weights.push_back(1.0 / rank);
    }
    std::discrete_distribution<int> firstLevel(weights.begin(), weights.end());
    const auto character = [&]() -> std::string {
        const int kind = std::uniform_int_distribution<int>(0, 99)(random);
        if (kind < 3) {  // second level
            return {static_cast<char>(0xD8 + random() % 32),
                    static_cast<char>(0xA1 + random() % 94)};
        }
        if (kind < 5) {  // symbols and full-width forms
            return {static_cast<char>(0xA1 + random() % 3),
                    static_cast<char>(0xA1 + random() % 94)};
        }
        const int index = firstLevel(random);
        return {static_cast<char>(0xB0 + index / 94), static_cast<char>(0xA1 + index % 94)};
    };
    const auto exportOf = [&](int records) {
        std::string text;
        for (int record = 1; record <= records; ++record) {
            text += std::to_string(record) + ";";
            const int length = std::uniform_int_distribution<int>(2, 6)(random);
            for (int k = 0; k < length; ++k) {
                text += character();
            }
            text += ";" + std::to_string(random() % 100) + ";0\r\n";
        }
        return text;
    };
    for (const auto& [records, files, highest] :
         std::vector<std::tuple<int, int, double>>{{1, 100000, 0.01}, {10, 100000, 0.0}}) {
        int taken = 0;
        for (int file = 0; file < files; ++file) {
            taken += detectExportForm(exportOf(records)).utf8 ? 1 : 0;
        }
        const double rate = static_cast<double>(taken) / files;
        std::printf("GBK exports of %d records taken for UTF-8: %d of %d (%.4f %%)\n", records,
                    taken, files, rate * 100);
        EXPECT_LE(rate, highest);
    }
}

TEST(Utf8ToGbk, WritesWhatGbkLacksAsOneQuestionMarkAndStopsAtWhatIsNoUtf8) {
    const std::string text = "a\xC3\xA9长\xF0\x9F\x98\x80\xED\x95\x9C;\n";  // é, 长, an emoji, 한
    ASSERT_TRUE(isValidUtf8(text));
    std::string out(text.size() + 2 + 32, '\0');
    const Utf8Conversion conversion = convertUtf8ToGbk(text, out.data(), true);
    out.resize(static_cast<std::size_t>(conversion.end - out.data()));
    EXPECT_EQ(out, "a" + gbk("é长") + "??;\r\n");
    EXPECT_EQ(conversion.replacements, (std::vector<Utf8Conversion::Replacement>{
                                           {6, 5, "\xF0\x9F\x98\x80"}, {10, 6, "\xED\x95\x9C"}}));
    EXPECT_TRUE(conversion.wellFormed);
    EXPECT_TRUE(conversion.longSequence);
    // Overlong, a surrogate, past U+10FFFF, cut short, a lone continuation byte;
    // also after a run of plain bytes.
    for (const std::string& invalid :
         {"\xC0\xAF"s, "\xED\xA0\x80"s, "\xF4\x90\x80\x80"s, "\xE4\xB8"s, "\x80"s}) {
        EXPECT_FALSE(isValidUtf8(invalid)) << invalid;
        for (const std::string& where : {invalid, std::string(40, 'x') + invalid + "yz"}) {
            std::string room(where.size() + 32, '\0');
            EXPECT_FALSE(convertUtf8ToGbk(where, room.data()).wellFormed) << where;
        }
    }
}

// A text that starts as UTF-8 and turns out not to be is read as GBK (a CR LF
// one, converted in the file's memory, read again).
TEST(ExportForm, AFileThatLooksLikeUtf8OnlyAtItsStartIsGbk) {
    for (const std::string lineEnd : {"\n", "\r\n"}) {
        std::string text = "1;\xE9\x95\xBF;x" + lineEnd;
        text += std::string((std::size_t{1} << 20) + 100, 'a') + lineEnd + "2;" + gbk("长剑") +
                ";y" + lineEnd;
        EXPECT_EQ(detectExportForm(text).utf8, false);
        const Loaded loaded = load(text);
        ASSERT_EQ(loaded.names.size(), 3u);
        EXPECT_EQ(loaded.names[2], gbk("长剑"));
    }
}

// Long texts, so that plain bytes go by the chunk and the text written in
// place trails the text read by less and by more than a chunk.
TEST(Utf8ToGbk, InPlaceWritesWhatACopyWrites) {
    const std::vector<std::pair<std::string, std::string>> pieces = {
        {"a", "a"},        {";", ";"},
        {"\r\n", "\r\n"},  {std::string(40, 'x'), std::string(40, 'x')},
        {"长", gbk("长")}, {"屠龙刀", gbk("屠龙刀")},
        {"é", gbk("é")},   {"한", "?"},
        {"😀", "?"},
    };
    std::mt19937 random(7);
    for (int text = 0; text < 300; ++text) {
        std::string utf8;
        std::string expected;
        const int count = std::uniform_int_distribution<int>(1, 400)(random);
        for (int piece = 0; piece < count; ++piece) {
            const auto& [from, to] =
                pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
            utf8 += from;
            expected += to;
        }
        std::string copy(utf8.size() + 32, '\0');
        const Utf8Conversion copied = convertUtf8ToGbk(utf8, copy.data());
        copy.resize(static_cast<std::size_t>(copied.end - copy.data()));
        EXPECT_EQ(copy, expected);
        // Read after a byte-order mark, written from the start.
        std::string inPlace = "\xEF\xBB\xBF" + utf8;
        const Utf8Conversion converted =
            convertUtf8ToGbkInPlace(std::string_view(inPlace).substr(3), inPlace.data());
        inPlace.resize(static_cast<std::size_t>(converted.end - inPlace.data()));
        EXPECT_EQ(inPlace, expected);
        EXPECT_EQ(converted.replacements, copied.replacements);
    }
}

}  // namespace
}  // namespace bestitem
