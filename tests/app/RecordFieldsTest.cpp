// What the program makes of the fields of records: the header, the name
// cell's tool tip, finding rows by a field and the field choice.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/FieldSearch.h"
#include "app/RecordTip.h"
#include "formats/ExportReader.h"

namespace bestitem {
namespace {

// Runs the export text through appendExportRows in one call, so each row keeps the record the
// reader split from it; tests use this instead of appendRow whenever fields must be found.
ItemTable tableOf(TextView export_) {
    ItemTable table;
    appendExportRows(table, export_);
    return table;
}

// One detection case: title labels a failure, text is the export, and header holds the expected
// fields of row 0, or nullopt when no header may be found.
struct HeaderCase {
    const char* title;
    const char* text;
    std::optional<std::vector<std::string>> header;
};

TEST(RecordHeader, Detection) {
    using Fields = std::vector<std::string>;
    // Together the cases fix the rule: the first record must hold no number, and more than half of
    // the non-empty records after it, at most eight of them, must hold one. In "only the next
    // eight", records 2 to 9 have numbers in 2 of 8, which is not more than half, so the three
    // numbered records after them change nothing.
    const HeaderCase cases[] = {
        {"names over numbers", "Idx;Name;StdMode\r\n1;A;5\r\n2;B;6",
         Fields{"Idx", "Name", "StdMode"}},
        {"one record after it is enough", "Idx;Name;Mode\r\n1;A;5", Fields{"Idx", "Name", "Mode"}},
        // $2 is the name: without a closing ";" it is empty, in a header too.
        {"two fields", "Idx;Name\r\n1;A", Fields{"Idx", ""}},
        {"a negative number is a number", "Name;x;Price\r\nA;y;-5\r\nB;z;-6",
         Fields{"Name", "x", "Price"}},
        {"items alone", "1;A;5\r\n2;B;6", std::nullopt},
        {"\"05\" in the first record is a number", "Idx;05;x\r\n1;2;3\r\n3;4;5", std::nullopt},
        {"no numbers anywhere", "Idx;Name;Mode\r\nx;A;y\r\nz;B;w", std::nullopt},
        {"numbers in fewer than half of the next records", "a;b\r\n1;x\r\nq;y\r\nr;z",
         std::nullopt},
        {"numbers in more than half of them", "a;b;\r\n1;x;\r\n2;y;\r\nr;z;", Fields{"a", "b", ""}},
        {"only the next eight count",
         "a;b\r\nx;1\r\nx;2\r\nx;y\r\nx;y\r\nx;y\r\nx;y\r\nx;y\r\nx;y\r\nx;3\r\nx;4\r\nx;5",
         std::nullopt},
        {"a record alone", "Idx;Name", std::nullopt},
        {"empty records after it are no evidence", "Idx;Name;\r\n\r\n\r\n1;A;",
         Fields{"Idx", "Name", ""}},
        {"an empty first record", "\r\n1;A\r\n2;B", std::nullopt},
    };
    // The has_value check is an ASSERT so that *c.header is never read when a case expects none;
    // field(0) and a number past the last field both give "", since fields count from $1.
    for (const HeaderCase& c : cases) {
        const std::optional<RecordHeader> header = detectHeader(tableOf(c.text));
        ASSERT_EQ(header.has_value(), c.header.has_value()) << c.title;
        if (header) {
            EXPECT_EQ(header->row, 0u) << c.title;
            EXPECT_EQ(header->fields, *c.header) << c.title;
            EXPECT_EQ(header->field(0), "") << c.title;
            EXPECT_EQ(header->field(c.header->size() + 1), "") << c.title;
        }
    }
    // Rows added by appendRow carry no record, so even a name that looks like a header word yields
    // no header, and an empty table yields none either.
    ItemTable imported;  // rows without records
    imported.appendRow("1", "Idx");
    imported.appendRow("2", "1");
    EXPECT_FALSE(detectHeader(imported));
    EXPECT_FALSE(detectHeader(ItemTable()));
}

// A tip lists each field as "$n", then the header's name for n when a header is passed, then the
// value, with two spaces between fields; the name's bytes come out as UTF-8.
TEST(RecordTip, ShowsTheFieldsWithTheHeadersNames) {
    // Idx;Name;StdMode / 1;长剑;5 / 2;;7;extra / 3;a<TAB>b;<CR>
    ItemTable table =
        tableOf("Idx;Name;StdMode\r\n1;\xB3\xA4\xBD\xA3;5\r\n2;;7;extra\r\n3;a\tb;\r");
    // A hand-made row after the records: it has a number and a name but no record.
    table.appendRow("9", "Made");
    const std::optional<RecordHeader> header = detectHeader(table);
    ASSERT_TRUE(header);
    EXPECT_EQ(recordTip(table, 1, nullptr), "$1 1  $2 \xE9\x95\xBF\xE5\x89\x91  $3 5");
    EXPECT_EQ(recordTip(table, 1, &*header),
              "$1 Idx 1  $2 Name \xE9\x95\xBF\xE5\x89\x91  $3 StdMode 5");
    EXPECT_EQ(recordTip(table, 0, &*header), "$1 Idx  $2 Name  $3 StdMode");
    // A field past the header's last one is shown with its number alone.
    EXPECT_EQ(recordTip(table, 2, &*header), "$1 Idx 2  $2 Name  $3 StdMode 7  $4 extra");
    // The tab is shown as a space and the closing CR is dropped, so $3 has an empty value.
    EXPECT_EQ(recordTip(table, 3, nullptr), "$1 3  $2 a b  $3  ");
    // For a row without a record $1 is empty and $2 is the row's name.
    EXPECT_EQ(recordTip(table, 4, &*header), "$1 Idx  $2 Name Made");
    // A row index past the last row gives an empty tip.
    EXPECT_EQ(recordTip(table, 5, &*header), "");
}

// Three records: a name of 500 two-byte characters, a record of 5001 fields, and one of 41 fields
// whose last 40 hold 59 bytes each.
TEST(RecordTip, StaysShortForHugeRecords) {
    std::string longField = "1;";
    for (int i = 0; i < 500; ++i) {
        longField += "\xB3\xA4";  // 长
    }
    longField += ";5";
    std::string manyFields = "1";
    for (int i = 0; i < 5000; ++i) {
        manyFields += ';';
        manyFields += std::to_string(i);
    }
    std::string manyLongFields = "1";
    for (int i = 0; i < 40; ++i) {
        manyLongFields += ";" + std::string(59, 'x');
    }
    const ItemTable table = tableOf(longField + "\r\n" + manyFields + "\r\n" + manyLongFields);
    const std::string ellipsis = "\xE2\x80\xA6";

    const std::string cut = recordTip(table, 0, nullptr);
    std::string thirty;
    for (int i = 0; i < 30; ++i) {
        thirty += "\xE9\x95\xBF";  // 长 in UTF-8
    }
    // The long name is cut after 30 characters and ends in the ellipsis, yet the field after it is
    // still shown, so cutting one field does not end the tip.
    EXPECT_EQ(cut, "$1 1  $2 " + thirty + ellipsis + "  $3 5");
    for (std::size_t row = 1; row < 3; ++row) {
        const std::string tip = recordTip(table, row, nullptr);
        // The records with many fields are cut as a whole: at most 8 bytes past kTipBytes, ending
        // in the ellipsis.
        EXPECT_LE(tip.size(), kTipBytes + 8) << row;
        EXPECT_EQ(tip.substr(tip.size() - ellipsis.size()), ellipsis) << row;
    }
    // The cut keeps the fields in order from $1.
    EXPECT_EQ(recordTip(table, 1, nullptr).rfind("$1 1  $2 0  $3 1  $4 2", 0), 0u);
}

// Items: 1;长剑;5;100 / 2;短剑;5;20000 / 3;Sword;7;05 / 4;<0x81 ";">;6 / and one
// row made by hand, named Made.
class FindByField : public ::testing::Test {
protected:
    // Record 4's name byte takes the following ";" as its second byte, so that record splits into
    // 4, the name and 6: its $3 is "6" and it has no $4.
    void SetUp() override {
        table = tableOf(
            "1;\xB3\xA4\xBD\xA3;5;100\r\n2;\xB6\xCC\xBD\xA3;5;20000\r\n3;Sword;7;05\r\n"
            "4;\x81;;6");
        table.appendRow("5", "Made");
    }

    // Wraps one field and test into a FieldQuery and returns every matching row index, ascending
    // as the expectations list them.
    LargeVector<std::size_t> rows(std::size_t field, FieldOperator op, const char* value) const {
        return rowsMeeting(table, {field, FieldTest(op, value)});
    }

    ItemTable table;
};

TEST_F(FindByField, AllRowsMeetingACondition) {
    using enum FieldOperator;
    using Rows = LargeVector<std::size_t>;
    EXPECT_EQ(rows(kNameField, Contains, "\xBD\xA3"), (Rows{0, 1}));
    EXPECT_EQ(rows(kNameField, Contains, "wor"), (Rows{2}));
    EXPECT_EQ(rows(kNameField, Contains, ";"), (Rows{}));  // only a second byte
    EXPECT_EQ(rows(kNameField, Equal, "Made"), (Rows{4}));
    // The pattern "S*" finds only Sword.
    EXPECT_EQ(rows(kNameField, Matches, "S*"), (Rows{2}));
    EXPECT_EQ(rows(2, Equal, "Made"), (Rows{4}));  // $2 of a row without a record
    // Contains ignores case: "ORD" finds "Sword".
    EXPECT_EQ(rows(2, Contains, "ORD"), (Rows{2}));
    EXPECT_EQ(rows(3, Equal, "5"), (Rows{0, 1}));
    // NotEqual also takes rows without the field: the hand-made row has no $3, and that counts as
    // not "5".
    EXPECT_EQ(rows(3, NotEqual, "5"), (Rows{2, 3, 4}));
    // Greater compares as numbers: 100 and 20000 both exceed 99, though "20000" sorts below "99"
    // as text.
    EXPECT_EQ(rows(4, Greater, "99"), (Rows{0, 1}));
    // Rows 3 and 4 have no $4 and meet no numeric test; row 2's "05" is read as 5.
    EXPECT_EQ(rows(4, Less, "6"), (Rows{2}));
    EXPECT_EQ(rows(4, GreaterOrEqual, "100"), (Rows{0, 1}));
    EXPECT_EQ(rows(4, LessOrEqual, "5"), (Rows{2}));
    EXPECT_EQ(rows(3, Equal, "6"), (Rows{3}));
    // "?" needs exactly one character in $1, and row 4's $1 is empty.
    EXPECT_EQ(rows(1, Matches, "?"), (Rows{0, 1, 2, 3}));
    // A field that no row has reads as "" in every row, so Equal "" meets all five.
    EXPECT_EQ(rows(9, Equal, ""), (Rows{0, 1, 2, 3, 4}));
}

// nextRowMeeting searches from the row after the given one and wraps past the end; nullopt starts
// at row 0.
TEST_F(FindByField, NextRowWraps) {
    const FieldQuery query{3, FieldTest(FieldOperator::Equal, "5")};
    EXPECT_EQ(nextRowMeeting(table, query, std::nullopt), 0u);
    EXPECT_EQ(nextRowMeeting(table, query, 0), 1u);
    EXPECT_EQ(nextRowMeeting(table, query, 1), 0u);
    // From row 3 the search tries row 4, wraps, and finds row 0.
    EXPECT_EQ(nextRowMeeting(table, query, 3), 0u);
    EXPECT_EQ(nextRowMeeting(table, query, 99), 0u);  // outside: from the start
    const FieldQuery one{kNameField, FieldTest(FieldOperator::Equal, "Made")};
    EXPECT_EQ(nextRowMeeting(table, one, 4), 4u);  // itself, after a full turn
    const FieldQuery none{3, FieldTest(FieldOperator::Greater, "100")};
    // No row has a $3 above 100.
    EXPECT_EQ(nextRowMeeting(table, none, 2), std::nullopt);
    EXPECT_EQ(nextRowMeeting(ItemTable(), query, std::nullopt), std::nullopt);
}

// The name comes first, then $1 up to the most fields any row has, each labelled with the header's
// name where the header has one.
TEST(FieldChoices, NameThenEveryFieldOfTheWidestRow) {
    // Row 1 has four fields, one more than the header, so $4 is offered without a name.
    ItemTable table = tableOf("Idx;Name;StdMode\r\n1;\xB3\xA4\xBD\xA3;5;x\r\n2;B");
    const std::optional<RecordHeader> header = detectHeader(table);
    ASSERT_TRUE(header);
    std::vector<std::string> labels;
    for (const FieldChoice& choice : fieldChoices(table, &*header)) {
        labels.push_back(choice.label);
    }
    // The first label is the fixed text of the name choice.
    EXPECT_EQ(labels, (std::vector<std::string>{"\xE5\x90\x8D\xE7\xA7\xB0", "$1 Idx", "$2 Name",
                                                "$3 StdMode", "$4"}));
    // A choice's place in the list matches its field number: choice 3 is field 3.
    EXPECT_EQ(fieldChoices(table, &*header)[3].field, 3u);
    EXPECT_EQ(fieldChoices(table, nullptr)[1].label, "$1");

    ItemTable imported;
    imported.appendRow("1", "A");
    // A hand-made row counts as two fields, its number and its name.
    EXPECT_EQ(fieldChoices(imported, nullptr).size(), 3u);  // 名称, $1, $2
    // With no rows, only the name choice is left.
    EXPECT_EQ(fieldChoices(ItemTable(), nullptr).size(), 1u);
}

}  // namespace
}  // namespace bestitem
