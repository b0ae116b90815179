// The rules window as a user works it: open it, type two lines, see the
// counts, apply, save, undo; Esc closes it alone.
#include "shell/RulesWindow.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "tests/shell/ShellFixture.h"

namespace bestitem::testing {
namespace {

using RulesWindowTest = ShellTest;

TEST_F(RulesWindowTest, TypeSeeCountsApplySaveUndo) {
    load("Index;Name;StdMode;Price\r\n1;Sword;5;12000\r\n2;Potion;3;50\r\n3;Shield;5;800");
    window.show();
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    RulesWindow& rules = window.rulesWindow();
    ASSERT_TRUE(rules.isVisible());
    QApplication::setActiveWindow(&rules);
    RulesTextEdit& text = rules.textEdit();
    // Typed: QTest types Latin keys only, so the Chinese words go in as input would.
    text.insertPlainText(QString::fromUtf8("拾取 $3=5"));
    QTest::keyClick(&text, Qt::Key_Return);
    text.insertPlainText(QString::fromUtf8("极品 $4>=10000"));
    EXPECT_EQ(text.noteOf(0), QString::fromUtf8("拾取 · 2 行"));
    EXPECT_EQ(text.noteOf(1), QString::fromUtf8("极品 · 1 行"));
    EXPECT_EQ(rules.findChild<QLabel*>("rulesTotal")->text(),
              QString::fromUtf8("合计：2 行取得规则的等级（极品 1 · 拾取 1）"));

    // A field of the selected row, double-clicked (activated), goes in at the cursor.
    window.list().setCurrentIndex(window.model().index(2, 0));
    auto* fields = rules.findChild<QListWidget*>("rulesFields");
    ASSERT_EQ(fields->count(), 4);
    EXPECT_EQ(fields->item(1)->text(), QString::fromUtf8("$2 Name：Potion"));
    QTest::keyClick(&text, Qt::Key_Return);
    text.insertPlainText(QString::fromUtf8("显示"));
    emit fields->itemActivated(fields->item(1));
    EXPECT_EQ(text.toPlainText(), QString::fromUtf8("拾取 $3=5\n极品 $4>=10000\n显示 $2=Potion"));
    EXPECT_EQ(text.noteOf(2), QString::fromUtf8("显示 · 1 行"));

    QTest::mouseClick(rules.findChild<QPushButton*>("rulesSelect"), Qt::LeftButton);
    EXPECT_EQ(window.selectedRows(), (LargeVector<std::size_t>{2}));

    QTest::keyClick(&text, Qt::Key_Return, Qt::ControlModifier);  // 应用
    EXPECT_EQ(marks(1), "1111");
    EXPECT_EQ(marks(2), "0001");
    EXPECT_EQ(marks(3), "0011");
    ASSERT_EQ(dialogs.notices.size(), 1u);
    EXPECT_EQ(dialogs.notices[0].title, "规则应用完成：");
    EXPECT_EQ(text.toPlainText().count('\n'), 2);  // Ctrl+Enter typed no line

    dialogs.savePaths.push_back(dir.file("mine.rules"));
    QTest::mouseClick(rules.findChild<QPushButton*>("rulesSave"), Qt::LeftButton);
    EXPECT_EQ(readBytes(dir.file("mine.rules")), "拾取 $3=5\n极品 $4>=10000\n显示 $2=Potion\n");

    // Tab leaves the text for the field list.
    text.setFocus();
    QTest::keyClick(&text, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), fields);

    QTest::keyClick(&text, Qt::Key_Escape);
    EXPECT_FALSE(rules.isVisible());
    EXPECT_TRUE(window.isVisible());
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(marks(1), "0000");
    EXPECT_EQ(marks(3), "0000");
}

}  // namespace
}  // namespace bestitem::testing
