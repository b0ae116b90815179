// Rule files, finding by field and the record's tip through the program, as
// the menu and the find window reach them.
#include <gtest/gtest.h>

#include "tests/app/ProgramFixture.h"

namespace bestitem::testing {
namespace {

using RulesCommandTest = ProgramTest;

// Index; name; type; price.
const std::string kCatalogue =
    "1;\xB3\xA4\xBD\xA3;5;12000\r\n"  // 长剑
    "2;Potion;3;50\r\n"
    "3;Shield;5;800\r\n"
    "4;Junk;0;1";

TEST_F(RulesCommandTest, ARuleFileMarksTheCatalogueInOneStepThatUndoTakesBack) {
    load(kCatalogue);
    select({3});
    pressKey(0);  // Junk premium by hand: the rules below hide it
    const std::string rules = dir.file("marks.rules");
    writeBytes(rules,
               "\xEF\xBB\xBF# weapons above a price, potions, junk\r\n"
               "拾取 $3=5\r\n"
               "极品 $3=5 $4>=10000\r\n"
               "显示 $2~potion\r\n"
               "隐藏 $3=0\r\n");
    window.openPaths.push_back(rules);
    program.run(CommandId::ApplyRules);
    EXPECT_EQ(window.openCaptionsSeen.back(), "应用标记规则");
    EXPECT_EQ(allMarks(), "1111 0001 0011 0000");
    ASSERT_EQ(window.notices.size(), 1u);
    const texts::Notice& report = window.notices[0];
    EXPECT_EQ(report.title, "规则应用完成：");
    for (const char* line : {"第 2 行（拾取）：2 个", "第 3 行（极品）：1 个",
                             "第 4 行（显示）：1 个", "第 5 行（隐藏）：1 个"}) {
        EXPECT_NE(report.text.find(line), std::string::npos) << line << "\n" << report.text;
    }
    EXPECT_EQ(menuLabel(CommandId::Undo), "撤销 应用标记规则(&U)");
    program.run(CommandId::Undo);
    EXPECT_EQ(allMarks(), "0000 0000 0000 1111");
    EXPECT_EQ(save(),
              "Version=20191122\r\n\xB3\xA4\xBD\xA3=0,0,0,0\r\nPotion=0,0,0,0\r\n"
              "Shield=0,0,0,0\r\nJunk=1,1,1,1");
}

TEST_F(RulesCommandTest, ABadRuleFileIsRefusedWithItsLineAndChangesNothing) {
    load(kCatalogue);
    const std::pair<std::string, std::string> cases[] = {
        {"极品 $3=5\n\n最好 $4>100\n", "第 3 行：未知的标记等级“最好”"},
        // The file is read whole: what follows a NUL is not lost in silence.
        {std::string("# note") + '\0' + "\n极品 $3=5\n", "第 1 行：含有控制字符 U+0000"},
    };
    for (const auto& [bytes, message] : cases) {
        const std::string rules = dir.file("bad.rules");
        writeBytes(rules, bytes);
        window.notices.clear();
        window.openPaths.push_back(rules);
        program.run(CommandId::ApplyRules);
        ASSERT_EQ(window.notices.size(), 1u);
        EXPECT_EQ(window.notices[0].title, "规则文件有误：");
        EXPECT_TRUE(window.notices[0].text.starts_with(message)) << window.notices[0].text;
        EXPECT_EQ(allMarks(), "0000 0000 0000 0000");
        EXPECT_FALSE(program.canUndo());
    }

    window.notices.clear();
    window.openPaths.push_back(dir.file("missing.rules"));
    program.run(CommandId::ApplyRules);
    ASSERT_EQ(window.notices.size(), 1u);
    EXPECT_NE(window.notices[0].text.find("文件不存在"), std::string::npos);
}

TEST_F(RulesCommandTest, FindByField) {
    load(kCatalogue);
    using Request = Program::FindRequest;
    EXPECT_EQ(program.selectMatching(Request{4, FieldOperator::GreaterOrEqual, "800"}),
              "找到 2 个物品");
    EXPECT_EQ(window.selection, (LargeVector<std::size_t>{0, 2}));
    EXPECT_EQ(program.findNext(Request{3, FieldOperator::Equal, "05"}, 0), "已选中第 3 行");
    EXPECT_EQ(program.findNext(Request{3, FieldOperator::Equal, "5"}, 2), "已选中第 1 行");
    EXPECT_EQ(program.selectMatching(Request{2, FieldOperator::Matches, "*剑"}), "找到 1 个物品");
    EXPECT_EQ(program.selectMatching(Request{kNameField, FieldOperator::NotEqual, "Junk"}),
              "找到 3 个物品");
    EXPECT_EQ(program.selectMatching(Request{4, FieldOperator::Less, "abc"}), "没有找到");
    EXPECT_EQ(program.selectMatching(Request{2, FieldOperator::Equal, "😀"}),
              "查找的文字含有 GBK 编码无法表示的字符");
    pressKey(0);  // F1 on what was found last: not finding leaves the selection
    EXPECT_EQ(allMarks(), "1111 1111 1111 0000");

    const std::vector<FieldChoice> fields = program.findFields();
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0].label, "名称");
    EXPECT_EQ(fields[4].label, "$4");
}

TEST_F(RulesCommandTest, TheNameCellsTipShowsTheRecordWithTheHeadersTexts) {
    load("Index;Name;StdMode;Price\r\n" + kCatalogue);
    EXPECT_EQ(program.nameTip(1), "$1 Index 1  $2 Name 长剑  $3 StdMode 5  $4 Price 12000");
    EXPECT_EQ(program.findFields()[3].label, "$3 StdMode");
    import("Version=1\r\nextra=0,0,0,1");  // not in the list: nothing appended
    FakeWindow otherWindow;
    FakeKeys otherKeys;
    Program fresh(otherWindow, otherWindow, otherKeys);
    const std::string marks = dir.file("alone.ini");
    writeBytes(marks, "Version=1\r\n\xB3\xA4\xBD\xA3=0,0,0,1");
    fresh.importPath(marks);  // rows without records: the tip is the name
    EXPECT_EQ(fresh.nameTip(0), "长剑");
}

// The export's header names the fields: rules and finding by a field pass it
// by; the saved file keeps its line.
TEST_F(RulesCommandTest, TheHeaderRecordIsNoItemForRulesOrFindByField) {
    load("Index;Name;StdMode;Price\r\n" + kCatalogue);
    const std::string rules = dir.file("all.rules");
    writeBytes(rules, "显示\n极品 $3!=5\n");
    window.openPaths.push_back(rules);
    program.run(CommandId::ApplyRules);
    ASSERT_EQ(window.notices.size(), 1u);
    EXPECT_NE(window.notices[0].text.find("共有 4 个物品符合规则"), std::string::npos)
        << window.notices[0].text;
    EXPECT_EQ(allMarks(), "0000 0001 1111 0001 1111");
    using Request = Program::FindRequest;
    EXPECT_EQ(program.selectMatching(Request{3, FieldOperator::NotEqual, "5"}), "找到 2 个物品");
    EXPECT_EQ(window.selection, (LargeVector<std::size_t>{2, 4}));
    EXPECT_EQ(program.findNext(Request{1, FieldOperator::Matches, "*"}, 4), "已选中第 2 行");
    // The name is no field of the header's: finding by name still finds it.
    EXPECT_EQ(program.selectMatching(Request{kNameField, FieldOperator::Equal, "Name"}),
              "找到 1 个物品");
    EXPECT_TRUE(save().starts_with("Version=20191122\r\nName=0,0,0,0\r\n"));
}

// Long rule files show the progress window with 取消, as loads do; 取消
// applies none of the rules.
TEST_F(RulesCommandTest, ApplyingRulesShowsProgressAndCancelAppliesNothing) {
    load(kCatalogue);
    const std::string rules = dir.file("many.rules");
    writeBytes(rules, "显示 $4>=0\n极品 $1=1\n贵重 $1=2\n");
    clockStep = 1;  // every look at the clock a second later
    window.whileBusy = [](const BusyReport&) { return false; };
    window.openPaths.push_back(rules);
    program.run(CommandId::ApplyRules);
    ASSERT_FALSE(window.busyReports.empty());
    const BusyReport& report = window.busyReports.back();
    EXPECT_TRUE(report.cancellable);
    EXPECT_TRUE(report.text.starts_with("正在应用标记规则……")) << report.text;
    EXPECT_TRUE(window.notices.empty());
    EXPECT_EQ(allMarks(), "0000 0000 0000 0000");
    EXPECT_FALSE(program.canUndo());
    EXPECT_FALSE(program.isBusy());

    window.whileBusy = {};
    window.openPaths.push_back(rules);
    program.run(CommandId::ApplyRules);
    EXPECT_EQ(allMarks(), "1111 0111 0001 0001");
    EXPECT_TRUE(program.canUndo());
}

}  // namespace
}  // namespace bestitem::testing
