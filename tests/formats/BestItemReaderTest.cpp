/*
 * Checks how single lines are classified and how a text is cut into lines. Each table row pairs a
 * line and whether it comes first with the expected kind, name and flags. A version line counts
 * only as the first line and needs digits after "Version=". An entry splits at its last "=" and
 * needs exactly four comma-separated 0 or 1 fields with nothing after them. Field i sets bit i of
 * flags, so "0,1,1,1" gives 0b1110.
 */
#include "formats/BestItemReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bestitem {
namespace {

using Kind = BestItemLineKind;

// One table row; name and flags are checked only when kind is Entry.
struct LineCase {
    std::string line;
    bool first;
    Kind kind;
    std::string name;
    std::uint8_t flags;
};

TEST(ParseBestItemLine, Table) {
    const LineCase cases[] = {
        {"Version=20191122", true, Kind::Version, "", 0},
        {"Version=202015", true, Kind::Version, "", 0},
        {"Version=20191122", false, Kind::Unreadable, "", 0},  // only the first line
        {"Version=", true, Kind::Unreadable, "", 0},
        {"Version=2019x", true, Kind::Unreadable, "", 0},
        {"Sword=1,1,1,1", true, Kind::Entry, "Sword", 0b1111},
        {"Sword=0,1,1,1", false, Kind::Entry, "Sword", 0b1110},
        {"a=b=0,1,0,1", false, Kind::Entry, "a=b", 0b1010},  // the last "=" splits
        {"c,d=0,0,0,0", false, Kind::Entry, "c,d", 0},
        {"=0,0,0,1", false, Kind::Entry, "", 0b1000},  // an empty name is a name
        {" spaced name =1,0,0,0", false, Kind::Entry, " spaced name ", 0b0001},
        {"\xB3\xA4\xBD\xA3=1,0,1,0", false, Kind::Entry, "\xB3\xA4\xBD\xA3", 0b0101},
        {"x=2,0,0,0", false, Kind::Unreadable, "", 0},
        {"x=1,1,1", false, Kind::Unreadable, "", 0},
        {"x=1,1,1,1,1", false, Kind::Unreadable, "", 0},
        {"x=1,1,1,1 ", false, Kind::Unreadable, "", 0},  // trailing space
        {"x=1;1;1;1", false, Kind::Unreadable, "", 0},
        {"x=1,1,1,1=", false, Kind::Unreadable, "", 0},
        {"no flags", false, Kind::Unreadable, "", 0},
        {"", false, Kind::Unreadable, "", 0},
    };
    for (const LineCase& c : cases) {
        const BestItemLine line = parseBestItemLine(c.line, c.first);
        EXPECT_EQ(line.kind, c.kind) << "'" << c.line << "'";
        if (c.kind == Kind::Entry) {
            EXPECT_EQ(line.name, c.name) << "'" << c.line << "'";
            EXPECT_EQ(line.flags, c.flags) << "'" << c.line << "'";
        }
    }
}

// CR LF and LF both end a line, a final break adds no line, and an empty text yields none. In the
// lone-CR case the text stays one entry whose name, split at the last "=", is "A=1,1,1,1\rB".
TEST(BestItemLines, SplitAtCrLfAndLf) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"Version=1\r\nA=1,1,1,1\r\nB=0,0,0,1", {"V", "A", "B"}},
        {"Version=1\nA=1,1,1,1\nB=0,0,0,1\n", {"V", "A", "B"}},  // LF only, final break
        {"A=1,1,1,1\r\n\r\nB=0,0,0,1\r\n", {"A", "?", "B"}},  // an empty line is unreadable
        {"A=1,1,1,1\rB=0,0,0,1", {"A=1,1,1,1\rB"}},  // a lone CR is no line break
        {"", {}},
    };
    for (const auto& [text, expected] : cases) {
        std::vector<std::string> seen;
        BestItemLines lines(text);
        for (BestItemLine line; lines.next(line);) {
            seen.push_back(line.kind == Kind::Version   ? "V"
                           : line.kind == Kind::Entry ? std::string(line.name)
                                                      : "?");
            // lineNumber is 1-based and counts every line read so far, unreadable ones included.
            EXPECT_EQ(lines.lineNumber(), seen.size());
        }
        EXPECT_EQ(seen, expected) << text;
    }
}

}  // namespace
}  // namespace bestitem
