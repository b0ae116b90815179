// Exports as current database tools write them, through the load command: read
// in their form, told once, saved as their GBK, CR LF, ";" twin; the literal
// reading one click away.
#include <gtest/gtest.h>

#include "app/Program.h"
#include "formats/CodePage.h"
#include "tests/app/ProgramFixture.h"

namespace bestitem::testing {
namespace {

std::string gbk(std::string_view utf8) {
    return encodeGbk(utf8).value();
}

// A header, a name, an empty name and a name holding Hangul, which GBK lacks.
const std::string kUtf8LfExport = "id;name;level\n1;屠龙刀;5\n2;;3\n3;한刀;7\n";
const std::string kTwinSaved = "Version=20191122\r\nname=0,0,0,0\r\n" + gbk("屠龙刀") +
                               "=0,0,0,0\r\n=0,0,0,0\r\n?" + gbk("刀") + "=0,0,0,0";

class ExportReadingTest : public ProgramTest {
protected:
    void loadPath(const std::string& path) {
        window.exportPaths.push_back(path);
        program.run(CommandId::Load);
    }
};

TEST_F(ExportReadingTest, AUtf8LfExportIsToldOfAndSavedAsItsGbkTwin) {
    load(kUtf8LfExport);
    ASSERT_EQ(window.notices.size(), 1u);
    const texts::Notice& notice = window.notices[0];
    EXPECT_EQ(notice.actionButton, "按原样重新读取");
    EXPECT_EQ(notice.kind, texts::NoticeKind::Information);
    for (const char* line :
         {"UTF-8 编码，已转换为 GBK\r\n", "1 个名称含有 GBK 没有的字符，已写作“?”：한刀\r\n",
          "换行为 LF，按 LF 分行\r\n"}) {
        EXPECT_NE(notice.text.find(line), std::string::npos) << line << notice.text;
    }
    EXPECT_EQ(notice.text.find("双引号"), std::string::npos);
    EXPECT_EQ(program.table().rowCount(), 4u);
    EXPECT_EQ(save(), kTwinSaved);
}

TEST_F(ExportReadingTest, TheActionReadsLiterallyAndASecondLoadAsksNoMore) {
    const std::string path = dir.file("tool.txt");
    writeBytes(path, kUtf8LfExport);
    window.actions.push_back(true);
    loadPath(path);
    ASSERT_EQ(window.notices.size(), 1u);
    // Literally: one record, its name the bytes between its first two ";".
    ASSERT_EQ(program.table().rowCount(), 1u);
    EXPECT_EQ(program.table().name(0), "name");
    loadPath(path);
    EXPECT_EQ(window.notices.size(), 1u);
    EXPECT_EQ(program.table().rowCount(), 2u);

    // The default answer keeps the converted rows, also on the next load.
    const std::string other = dir.file("other.txt");
    writeBytes(other, kUtf8LfExport);
    loadPath(other);
    loadPath(other);
    EXPECT_EQ(window.notices.size(), 2u);
    EXPECT_EQ(program.table().rowCount(), 10u);

    // A CR LF one is converted in the file's memory: the literal reading reads it again.
    const std::string crLf = dir.file("crlf.txt");
    writeBytes(crLf, "1;长剑;5\r\n2;短剑;6\r\n");
    window.actions.push_back(true);
    loadPath(crLf);
    ASSERT_EQ(program.table().rowCount(), 12u);
    EXPECT_EQ(program.table().name(10), "长剑");
    EXPECT_EQ(program.table().name(11), "短剑");
}

TEST_F(ExportReadingTest, TodaysExportsAndTheLiteralSettingTellNothing) {
    load(gbk("1;长剑;5\r\n2;Two\nLines;3\r\n"));
    EXPECT_TRUE(window.notices.empty());
    EXPECT_EQ(program.table().name(1), "Two\nLines");
    program.setReadLiterally(true);
    load(kUtf8LfExport);
    EXPECT_TRUE(window.notices.empty());
    EXPECT_EQ(program.table().rowCount(), 3u);
}

TEST_F(ExportReadingTest, AUtf8BestItemFileMarksTheGbkRows) {
    load(gbk("1;长剑;5\r\n2;短剑;3\r\n"));
    import("\xEF\xBB\xBFVersion=20190101\r\n短剑=1,1,1,1\r\n");
    import("Version=20190101\n长剑=0,0,1,1\n");
    EXPECT_EQ(allMarks(), "0011 1111");
}

}  // namespace
}  // namespace bestitem::testing
