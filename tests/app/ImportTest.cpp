// Carrying marks over from a best-item file, and dropping files on the window.
#include <gtest/gtest.h>

#include "app/MarksImport.h"
#include "tests/app/ProgramFixture.h"

namespace bestitem::testing {
namespace {

using ImportTest = ProgramTest;

const std::string kExport =
    "1;Sword;x\r\n2;Shield;x\r\n3;Helm;x\r\n4;Sword;x\r\n5;\xB3\xA4\xBD\xA3;x\r\n6;Ring;x";

TEST_F(ImportTest, RowsWithTheFilesNamesTakeItsFlagsAndTheOthersBecomeTheSelection) {
    load(kExport);
    select({5});
    pressKey(0);  // Ring premium: not in the file, keeps it
    import(
        "Version=20191122\r\n"
        "Sword=0,0,0,1\r\n"
        "Helm=0,1,1,1\r\n"
        "Sword=1,0,1,0\r\n"  // the last line of a name holds; any pattern is kept exactly
        "\xB3\xA4\xBD\xA3=1,1,1,1\r\n"
        "Boots=1,1,1,1\r\n"
        "Gloves=0,0,0,1\r\n"
        "broken line\r\n"
        "Cape=2,0,0,0");
    EXPECT_EQ(allMarks(), "1010 0000 0111 1010 1111 1111");
    EXPECT_EQ(window.selection, (LargeVector<std::size_t>{1, 5}));
    ASSERT_EQ(window.notices.size(), 1u);
    const texts::Notice& report = window.notices[0];
    EXPECT_EQ(report.title, "导入完成：");
    for (const char* part :
         {"列表中有 4 个物品取得了文件中的标记", "文件中有 2 个名称不在列表中",
          "列表中有 2 个物品不在文件中，已将它们选中", "文件中有 2 行无法识别（第 8、9 行）"}) {
        EXPECT_NE(report.text.find(part), std::string::npos) << part << "\n" << report.text;
    }
    EXPECT_NE(report.text.find("不在列表中的名称：\r\nBoots\r\nGloves"), std::string::npos)
        << report.text;
    EXPECT_EQ(report.details, "不在列表中的名称（共 2 个）：\r\nBoots\r\nGloves");
    ASSERT_TRUE(report.allDetails);
    EXPECT_EQ(report.allDetails(), "Boots\r\nGloves");
    EXPECT_EQ(window.changed.back(), (std::pair<std::size_t, std::size_t>{0, 4}));

    program.run(CommandId::Undo);  // the import is one step
    EXPECT_EQ(allMarks(), "0000 0000 0000 0000 0000 1111");
    EXPECT_EQ(program.listMenu()[3].label, "重做 导入极品文件标记(&R)");
}

TEST_F(ImportTest, EveryLineIsCountedOnce) {
    load("1;A;x\r\n2;B;x");
    import("A=1,1,1,1\nA=0,0,0,1\nC=1,1,1,1\nC=1,1,1,1\n\nD\n");
    window.notices.clear();
    ImportPlan plan =
        ImportPlan::match(program.table(), "A=1,1,1,1\nA=0,0,0,1\nC=1,1,1,1\nC=1,1,1,1\n\nD\n");
    const ImportResult& result = plan.result();
    EXPECT_EQ(result.linesApplied, 2u);
    EXPECT_EQ(result.linesNotInList, 2u);
    EXPECT_EQ(result.linesUnreadable, 2u);
    EXPECT_EQ(result.rowsMarked, 1u);
    EXPECT_EQ(result.namesNotInList, std::string("C\0C\0", 4));
    EXPECT_EQ(allMarks(), "0001 0000");
}

TEST_F(ImportTest, IntoAnEmptyTableTheFilesNamesBecomeRowsAsALoadWould) {
    import("Version=202015\r\nSword=1,1,1,1\r\n=0,0,0,0\r\nSword=0,0,1,1\r\nbad");
    ASSERT_EQ(program.table().rowCount(), 3u);
    EXPECT_EQ(program.table().name(1), "");
    EXPECT_EQ(program.table().cell(2, 0), "3");
    EXPECT_EQ(allMarks(), "1111 0000 0011");
    EXPECT_EQ(window.appended, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 3}}));
    EXPECT_EQ(keys.grabs.size(), 9u);
    EXPECT_EQ(window.columnWidths[0], 50);
    ASSERT_EQ(window.notices.size(), 1u);
    EXPECT_NE(window.notices[0].text.find("新建了 3 个物品"), std::string::npos);
    EXPECT_NE(window.notices[0].text.find("1 行无法识别（第 5 行）"), std::string::npos);
    EXPECT_EQ(save(), "Version=20191122\r\nSword=1,1,1,1\r\n=0,0,0,0\r\nSword=0,0,1,1");
}

TEST_F(ImportTest, ARoundTripGivesTheSameBytes) {
    load(kExport);
    select({1, 2});
    pressKey(1);
    select({4});
    pressKey(3);
    const std::string first = save("first.ini");

    FakeWindow otherWindow;
    FakeKeys otherKeys;
    Program fresh(otherWindow, otherWindow, otherKeys,
                  ProgramClock{[] {
                                   return LocalDate{2019, 11, 22};
                               },
                               {}});
    fresh.loadPath(dir.file("export1.txt"));
    fresh.importPath(dir.file("first.ini"));
    otherWindow.savePaths.push_back(dir.file("second.ini"));
    fresh.run(CommandId::Save);
    EXPECT_EQ(readBytes(dir.file("second.ini")), first);
}

TEST_F(ImportTest, BadFilesAreToldAndChangeNothing) {
    load(kExport);
    const std::string cases[] = {dir.file("missing.ini"), dir.folder()};
    for (const std::string& path : cases) {
        window.notices.clear();
        program.importPath(path);
        ASSERT_EQ(window.notices.size(), 1u) << path;
        EXPECT_EQ(window.notices[0].title, "导入失败：");
        EXPECT_NE(window.notices[0].text.find(path), std::string::npos);
        EXPECT_EQ(allMarks(), "0000 0000 0000 0000 0000 0000");
    }
    window.notices.clear();
    static const char binary[] =
        "\x7F"
        "ELF\x02\x01\x01\0\0\0garbage\n\xFF\xFE=1,1";
    import(std::string(binary, sizeof(binary) - 1));
    ASSERT_EQ(window.notices.size(), 1u);
    EXPECT_NE(window.notices[0].text.find("1 行无法识别"), std::string::npos);  // up to the NUL
    EXPECT_EQ(window.selection.size(), 6u);
    EXPECT_FALSE(program.canUndo());
}

TEST_F(ImportTest, DroppedFilesAreTakenInOrder) {
    const std::string exportPath = dir.file("dropped.txt");
    writeBytes(exportPath, "1;Sword;x\r\n2;Shield;x");
    const std::string marksPath = dir.file("dropped.ini");
    writeBytes(marksPath, "Version=20191122\r\nShield=0,1,1,1");
    program.dropFiles({exportPath, marksPath, dir.folder()});
    EXPECT_EQ(window.shownPath, dir.folder());  // a folder loads as an export: no rows
    EXPECT_EQ(program.table().rowCount(), 2u);
    EXPECT_EQ(allMarks(), "0000 0111");
    EXPECT_EQ(window.notices.size(), 1u);
}

}  // namespace
}  // namespace bestitem::testing
