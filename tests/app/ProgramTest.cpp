/*
 * Tests drive Program through the ProgramTest fixture: each test scripts the fake window's dialog
 * answers, runs commands or presses keys by index, then checks the table's rows and marks, what
 * the window recorded and the bytes written. Loads and saves go through real files in a temporary
 * folder, and busy reporting is steered by the fixture's clock, which moves on by clockStep at
 * every look. Keys are pressed by index 0 to 8, which the tests call F1 to F9. A few tests call
 * free functions (saveFailedNotice, keyIndexFor, startFolder) directly over tables of cases.
 */
#include "app/Program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/StartFolder.h"
#include "tests/app/ProgramFixture.h"

namespace bestitem::testing {
namespace {

// Two CRLF-ended records of three semicolon-separated fields; the first name is raw non-ASCII
// bytes, so the save test checks they come back byte for byte.
const std::string kTwoItems = "1;\xB3\xA4\xBD\xA3;x\r\n2;Shield;y\r\n";
// No line break after the last record, so a final record without one must still be read; the whole
// is 7 + 7 + 5 = 19 bytes, the size the busy test looks for in its report text.
const std::string kThreeItems = "1;A;x\r\n2;B;y\r\n3;C;z";

// The first column of every row in table order, so rows added by repeated loads show up as
// repeated numbers.
std::vector<std::string> numbers(const ItemTable& table) {
    std::vector<std::string> cells;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        cells.push_back(table.cell(row, 0));
    }
    return cells;
}

// A second load appends after the rows already there instead of replacing them: the F2 marks on
// row 0 stay, the new rows start unmarked, and each load reports its own append, first 0 count 2
// and then first 2 count 2.
TEST_F(ProgramTest, LoadingTwiceAppendsNumberedCopiesAndSavesBoth) {
    load(kTwoItems);
    select({0});
    pressKey(1);  // F2 on the first row
    load(kTwoItems);
    EXPECT_EQ(numbers(program.table()), (std::vector<std::string>{"1", "2", "1", "2"}));
    EXPECT_EQ(allMarks(), "0111 0000 0000 0000");
    EXPECT_EQ(window.appended, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 2}, {2, 2}}));
    EXPECT_EQ(window.columnWidths[0], 50);
    EXPECT_EQ(window.shownPath, dir.file("export2.txt"));
    EXPECT_EQ(program.state().chosenPath, dir.file("export2.txt"));

    // The Version value comes from the fixture's fixed date; after it comes one name=flags line
    // per row in table order, flags in marksOf's digit order, and no CRLF follows the last line.
    EXPECT_EQ(save(),
              "Version=20191122\r\n\xB3\xA4\xBD\xA3=0,1,1,1\r\nShield=0,0,0,0\r\n"
              "\xB3\xA4\xBD\xA3=0,0,0,0\r\nShield=0,0,0,0");
    ASSERT_EQ(window.notices.size(), 1u);
    EXPECT_EQ(window.notices[0].title, "保存成功：");
    EXPECT_EQ(window.notices[0].text,
              "客户端极品文件保存成功！\r\n您可将极品文件复制到客户端使用，人物在线需小退！");
    EXPECT_EQ(window.notices[0].kind, texts::NoticeKind::Information);
    EXPECT_EQ(window.notices[0].saveWarning, texts::SaveWarning::None);
}

// A cancelled answer, a file that does not exist and a path ending in a separator each leave the
// rows and key bindings as they were; only the shown and chosen path follow the answer, and no
// notice is raised.
TEST_F(ProgramTest, CancelledOrMissingPathChangesOnlyThePathBox) {
    load(kTwoItems);
    const KeyBindingTable keysBefore = program.state().keys;
    const std::string cases[] = {"", dir.file("missing.txt"), dir.folder() + "/"};
    for (const std::string& path : cases) {
        window.exportPaths.push_back(path);
        program.run(CommandId::Load);
        EXPECT_EQ(window.shownPath, path);
        EXPECT_EQ(program.state().chosenPath, path);
        EXPECT_EQ(program.table().rowCount(), 2u);
        EXPECT_EQ(program.state().keys.ids, keysBefore.ids);
    }
    EXPECT_EQ(window.appended.size(), 1u);
    EXPECT_TRUE(window.notices.empty());
}

// Loading a folder adds no rows and reports no append, yet the nine keys are still grabbed and the
// first column still set to 50. Key k gets identifier 33001 + k and virtual key 0x70 + k, so k = 3
// gives 33004 and 0x73.
TEST_F(ProgramTest, FolderAddsNoRowsButBindsKeysAndNarrowsColumn) {
    window.exportPaths.push_back(dir.folder());
    program.run(CommandId::Load);
    EXPECT_EQ(program.table().rowCount(), 0u);
    EXPECT_TRUE(window.appended.empty());
    EXPECT_EQ(window.columnWidths[0], 50);
    ASSERT_EQ(keys.grabs.size(), 9u);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(idOfKey(k), 33001 + k);
        EXPECT_EQ(keys.grabs[static_cast<std::size_t>(k)],
                  (std::pair<HotKeyId, int>{33001 + k, 0x70 + k}));
    }
    ASSERT_EQ(window.notices.size(), 1u);  // but it says why nothing came
    EXPECT_EQ(window.notices[0].text,
              "这是一个文件夹，请选择从数据库导出的物品文件。\r\n文件夹：" + dir.folder());
}

// A path that exists but gives no rows is never silent.
TEST_F(ProgramTest, LoadsThatGiveNothingSayWhy) {
    // Loaded first so that the row count staying at 2 shows a failed load keeps the rows already
    // listed.
    load(kTwoItems);
    const std::string empty = dir.file("empty.txt");
    writeBytes(empty, "");
    const std::string fifo = dir.file("pipe");
    // Making a pipe can fail on some systems; the pipe case is then dropped and only the empty
    // file is tried.
    const bool madeFifo = makeFifo(fifo);
    struct Case {
        std::string path;
        const char* says;
    };
    std::vector<Case> cases = {{empty, "文件中没有物品记录。"}};
    if (madeFifo) {
        cases.push_back(
            {fifo, "无法读取物品文件（该路径不是普通文件（而是设备、管道或套接字））。"});
    }
    for (const Case& c : cases) {
        window.notices.clear();
        window.exportPaths.push_back(c.path);
        program.run(CommandId::Load);
        ASSERT_EQ(window.notices.size(), 1u) << c.path;
        EXPECT_EQ(window.notices[0].title, "载入失败：");
        // Only the start of the text is compared, since more follows it; the path must appear
        // somewhere in the text.
        EXPECT_TRUE(window.notices[0].text.starts_with(c.says)) << window.notices[0].text;
        EXPECT_NE(window.notices[0].text.find(c.path), std::string::npos);
        EXPECT_EQ(program.table().rowCount(), 2u);
    }
}

// With no rows the file is the Version line alone, with no line break, by the same last-line rule
// as fuller saves.
TEST_F(ProgramTest, SavingAnEmptyTableWritesTheVersionLineAlone) {
    EXPECT_EQ(save(), "Version=20191122");
    ASSERT_EQ(window.notices.size(), 1u);
    EXPECT_EQ(window.notices[0].kind, texts::NoticeKind::Information);
}

// The warning of a save is data beside its text, so that a caller tells it
// apart without reading the words.
TEST_F(ProgramTest, ASaveOfNamesHoldingLineBreaksWarnsOfThemAsData) {
    // Two of the three names hold a bare LF, so reportedRows is 2, and the text is the plain saved
    // text, a CRLF, then the warning text built for that count.
    load("1;Two\nLines;5\r\n2;Plain;3\r\n3;Three\nLines;4");
    save();
    ASSERT_FALSE(window.notices.empty());
    const texts::Notice& saved = window.notices.back();
    EXPECT_EQ(saved.kind, texts::NoticeKind::Information);
    EXPECT_EQ(saved.saveWarning, texts::SaveWarning::NamesWithLineBreaks);
    EXPECT_EQ(saved.reportedRows, 2u);
    EXPECT_EQ(saved.text,
              texts::savedNotice().text + "\r\n" + texts::saveWarningText(saved.saveWarning, 2));
}

// The first answer saves to other.ini and the second, nullopt, cancels. Both dialogs got the same
// settings, only one notice came, and the folder holds just the export and other.ini, so the
// cancel wrote nothing.
TEST_F(ProgramTest, EverySaveStartsWithTheSameDialogSettingsAndACancelDoesNothing) {
    load(kTwoItems);
    window.savePaths = {dir.file("other.ini"), std::nullopt};
    program.run(CommandId::Save);
    program.run(CommandId::Save);  // cancelled
    ASSERT_EQ(window.saveSettingsSeen.size(), 2u);
    for (const texts::SaveDialogSettings& settings : window.saveSettingsSeen) {
        EXPECT_STREQ(settings.fileName, "bestitem.ini");
        EXPECT_STREQ(settings.caption, "保存文件bestitem.ini");
        EXPECT_STREQ(settings.filterDescription, "Quellar客户端极品文件");
        EXPECT_STREQ(settings.filterPattern, "*.ini");
    }
    EXPECT_EQ(window.notices.size(), 1u);
    EXPECT_EQ(entriesIn(dir.path()), 2u);  // the export and other.ini
}

// F5 marks both rows before a save into a folder that does not exist; the error notice names the
// file and the reason and says nothing was written, and both rows keep 1111.
TEST_F(ProgramTest, AFailedSaveSaysWhyAndChangesNothing) {
    load(kTwoItems);
    pressKey(4);
    const std::string target = dir.file("no-such-folder/bestitem.ini");
    window.savePaths.push_back(target);
    program.run(CommandId::Save);
    ASSERT_EQ(window.notices.size(), 1u);
    const texts::Notice& notice = window.notices[0];
    EXPECT_EQ(notice.kind, texts::NoticeKind::Error);
    EXPECT_EQ(notice.title, "保存失败：");
    std::string expected = "客户端极品文件保存失败！\r\n文件：";
    expected += target;
    expected += "\r\n原因：文件夹不存在\r\n没有写入任何文件。";
    EXPECT_EQ(notice.text, expected);
    EXPECT_EQ(allMarks(), "1111 1111");
}

// A kill just before a save's rename leaves its hidden temporary file behind;
// the next save into that folder removes it once a day has passed, and only
// when both its name and its first bytes are those of our own writes.
TEST_F(ProgramTest, ASaveRemovesItsOwnLeftoversOlderThanADayAndNothingElse) {
#ifdef _WIN32
    // Each platform has its own form of temporary name; the other platform's form is tried too and
    // must be left alone.
    const std::string ours = ".bestitem-0a1b2c3d.tmp";
    const std::string otherPlatforms = ".bestitem-Ab12Cd";
#else
    const std::string ours = ".bestitem-Ab12Cd";
    const std::string otherPlatforms = ".bestitem-0a1b2c3d.tmp";
#endif
    // By these cases, a file counts as ours when it starts with Version= and digits; digits cut
    // off with no line break still count, while a non-digit after them, another first line or no
    // bytes at all do not.
    const std::string ourBytes = "Version=2026121\r\nShield=1,0,0,0\r\nSword=0";
    struct Case {
        std::string name;
        std::string bytes;
        bool old;
        bool removed;
    };
    // Besides age and content, the name must be exact: the leading dot, the platform's form and no
    // added extension.
    const Case cases[] = {
        {ours, ourBytes, true, true},
        {ours, "Version=202615", true, true},  // killed after the first bytes
        {ours, ourBytes, false, false},        // perhaps a save going on right now
        {ours, "[Settings]\r\nVersion=2026121", true, false},
        {ours, "Version=2026x\r\n", true, false},
        {ours, "", true, false},  // nothing in it proves it ours
        {otherPlatforms, ourBytes, true, false},
        {".bestitem-Ab12Cd.ini", ourBytes, true, false},
        {"bestitem-Ab12Cd", ourBytes, true, false},
    };
    load(kTwoItems);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " holding " + c.bytes);
        // A fresh folder for each case, so no case's leftover or save can touch another's.
        TempDir target;
        const std::string leftover = target.file(c.name);
        writeBytes(leftover, c.bytes);
        // Backdated by 25 hours to put it past the one-day limit; the case that is not old keeps
        // its current time.
        if (c.old) {
            std::filesystem::last_write_time(
                pathOf(leftover),
                std::filesystem::file_time_type::clock::now() - std::chrono::hours(25));
        }
        window.savePaths.push_back(target.file("bestitem.ini"));
        program.run(CommandId::Save);
        EXPECT_EQ(std::filesystem::exists(pathOf(leftover)), !c.removed);
        // The save itself succeeds in every case, whether or not the leftover was removed.
        EXPECT_TRUE(std::filesystem::exists(pathOf(target.file("bestitem.ini"))));
    }
#ifndef _WIN32
    // A link with our name is never followed nor removed.
    TempDir target;
    TempDir elsewhere;
    writeBytes(elsewhere.file("notes.ini"), ourBytes);
    // A link bearing our name that points at a file whose bytes look like ours.
    std::filesystem::create_symlink(pathOf(elsewhere.file("notes.ini")), pathOf(target.file(ours)));
    // touch -h backdates the link itself as well as its target, so age and content would both pass
    // if the link were followed.
    std::system(("touch -h -d '2 days ago' '" + target.file(ours) + "' '" +
                 elsewhere.file("notes.ini") + "'")
                    .c_str());
    window.savePaths.push_back(target.file("bestitem.ini"));
    program.run(CommandId::Save);
    EXPECT_TRUE(std::filesystem::is_symlink(pathOf(target.file(ours))));
    EXPECT_EQ(readBytes(elsewhere.file("notes.ini")), ourBytes);
#endif
}

// Which closing sentence comes depends on the last two flags of WriteResult: fourth true and fifth
// false says the old file is untouched, fifth true says it may be damaged, fourth false says
// nothing was written. Only the Other failure puts its number, 5, into the reason.
TEST(SaveFailedNotice, TellsTheTruthAboutTheOldFile) {
    struct Case {
        WriteResult result;
        const char* reason;
        const char* aftermath;
    };
    const Case cases[] = {
        {{false, WriteFailure::DiskFull, 28, true, false}, "磁盘空间不足", "原有文件未被改动。"},
        {{false, WriteFailure::DiskFull, 28, true, true},
         "磁盘空间不足",
         "原有文件可能已损坏，请检查后重新保存。"},
        {{false, WriteFailure::NoPermission, 13, false, false},
         "没有写入权限",
         "没有写入任何文件。"},
        {{false, WriteFailure::NotRegularFile, 0, false, false},
         "该路径不是普通文件（而是设备、管道或套接字），不能写入",
         "没有写入任何文件。"},
        {{false, WriteFailure::Other, 5, true, false},
         "写入出错（错误代码 5）",
         "原有文件未被改动。"},
    };
    for (const Case& c : cases) {
        const texts::Notice notice = texts::saveFailedNotice("/x/bestitem.ini", c.result);
        EXPECT_EQ(notice.text,
                  std::string("客户端极品文件保存失败！\r\n文件：/x/bestitem.ini\r\n原因：") +
                      c.reason + "\r\n" + c.aftermath);
    }
}

// Index 2 (0x72) is refused and keeps identifier 0, but 33003 is still used up, so index 3 gets
// 33004 and index 8 gets 33009.
TEST_F(ProgramTest, KeyBindingIdentifiersCountEveryRequest) {
    keys.refusedVirtualKeys = {0x72};  // F3 held by another program
    load("1;A;x");
    EXPECT_EQ(idOfKey(0), 33001);
    EXPECT_EQ(idOfKey(1), 33002);
    EXPECT_EQ(idOfKey(2), 0);  // refused, but its number is used up
    EXPECT_EQ(idOfKey(3), 33004);
    EXPECT_EQ(idOfKey(8), 33009);
}

// keyIndexFor gives the first index holding the identifier and nothing for an unknown one or 0;
// with ids[4] copied from ids[1], the lookup still answers 1.
TEST(KeyIndexFor, FirstEqualEntryDecides) {
    KeyBindingTable table;
    for (int k = 0; k < 9; ++k) {
        table.ids[static_cast<std::size_t>(k)] = 33001 + k;
    }
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(keyIndexFor(table, 33001 + k), k);
    }
    EXPECT_FALSE(keyIndexFor(table, 33010));
    EXPECT_FALSE(keyIndexFor(table, 0));
    table.ids[4] = table.ids[1];
    EXPECT_EQ(keyIndexFor(table, table.ids[1]), 1);
}

// Before any load no key is bound, so a press does nothing. F1 and F2 act on the selected rows
// only, and F9 clears them; F5 to F8 set every row, whatever is selected, to 1111, 0111, 0011 and
// 0001.
TEST_F(ProgramTest, KeysMarkAsTheirCaptionsSay) {
    pressKey(4);  // nothing bound yet: nothing happens
    load(kThreeItems);
    EXPECT_EQ(allMarks(), "0000 0000 0000");

    pressKey(0);  // F1 with nothing selected
    EXPECT_EQ(allMarks(), "0000 0000 0000");
    EXPECT_TRUE(window.changed.empty());

    select({0, 2});
    pressKey(1);  // F2
    pressKey(0);  // then F1
    EXPECT_EQ(allMarks(), "1111 0000 1111");
    pressKey(8);  // F9 clears the selected rows only
    EXPECT_EQ(allMarks(), "0000 0000 0000");
    // The change is reported as one span from the first to the last selected row, 0 to 2, though
    // row 1 did not change.
    EXPECT_EQ(window.changed.back(), (std::pair<std::size_t, std::size_t>{0, 2}));

    const std::pair<int, const char*> allRowKeys[] = {
        {4, "1111 1111 1111"}, {5, "0111 0111 0111"}, {6, "0011 0011 0011"}, {7, "0001 0001 0001"}};
    for (const auto& [key, expected] : allRowKeys) {
        pressKey(key);
        EXPECT_EQ(allMarks(), expected) << "F" << key + 1;
    }
    select({1});
    pressKey(2);  // F3
    EXPECT_EQ(allMarks(), "0001 0011 0001");
    EXPECT_EQ(window.changed.back(), (std::pair<std::size_t, std::size_t>{1, 1}));
    program.notifyKey(12345);  // unknown identifier
    EXPECT_EQ(allMarks(), "0001 0011 0001");
}

// A second load keeps the same identifiers and grabs nothing new; row 1 is the row it added.
TEST_F(ProgramTest, KeysStillWorkAfterASecondLoad) {
    load("1;A;x");
    const KeyBindingTable first = program.state().keys;
    load("1;B;y");
    EXPECT_EQ(program.state().keys.ids, first.ids);
    EXPECT_EQ(keys.grabs.size(), 9u);  // bound once
    select({1});
    pressKey(0);
    EXPECT_EQ(allMarks(), "0000 1111");
    // F8 sets every row to 0001, replacing F1's 1111 on row 1.
    pressKey(7);
    EXPECT_EQ(allMarks(), "0001 0001");
}

// The refused key keeps 0 after the first load; the second load grabs it again, and since the
// first load used 33001 to 33009, it gets 33010.
TEST_F(ProgramTest, ALaterLoadRetriesRefusedKeys) {
    keys.refusedVirtualKeys = {0x70};
    load("1;A;x");
    EXPECT_EQ(idOfKey(0), 0);
    keys.refusedVirtualKeys.clear();
    load("1;B;y");
    EXPECT_EQ(idOfKey(0), 33010);
    select({0});
    pressKey(0);
    EXPECT_EQ(allMarks(), "1111 0000");
}

// The key acts while the dialog is open, before the rows are written, so the file holds the F5
// marks and still equals the list.
TEST_F(ProgramTest, TheFileEqualsTheListEvenWhenAKeyActsWhileTheSaveDialogIsOpen) {
    load(kThreeItems);
    window.whileSaveDialogOpen = [this] { pressKey(4); };  // F5 from another program
    EXPECT_EQ(save(), "Version=20191122\r\nA=1,1,1,1\r\nB=1,1,1,1\r\nC=1,1,1,1");
    EXPECT_EQ(allMarks(), "1111 1111 1111");
}

// The one report is made when the elapsed time equals one clock step: 0.2 is under half a second
// and shows nothing, 0.7 shows the cursor, 2.5 the progress window too. endBusy follows only when
// something was shown, and the three loads add up to 9 rows.
TEST_F(ProgramTest, BusyCursorAfterHalfASecondAndProgressWindowAfterTwo) {
    // A small file is read in one chunk and reported once, one clock step after
    // the load began.
    const std::pair<double, std::vector<bool>> cases[] = {
        {0.2, {}},       // too quick: nothing shows
        {0.7, {false}},  // the busy cursor only
        {2.5, {true}},   // the progress window too
    };
    for (const auto& [step, progressWindows] : cases) {
        window.busyReports.clear();
        window.busyEnded = 0;
        clockStep = step;
        load(kThreeItems);
        std::vector<bool> seen;
        for (const BusyReport& report : window.busyReports) {
            seen.push_back(report.showProgressWindow);
            EXPECT_EQ(report.permille, 300);  // read whole: the reading part of the bar
            EXPECT_NE(report.text.find("文件大小：19 字节"), std::string::npos) << report.text;
        }
        EXPECT_EQ(seen, progressWindows) << "step " << step;
        EXPECT_EQ(window.busyEnded, progressWindows.empty() ? 0 : 1);
        EXPECT_FALSE(program.isBusy());
    }
    EXPECT_EQ(program.table().rowCount(), 9u);
}

// Inside the busy callback F5 marks only the two rows already listed; the Load and Save run there
// open no dialog, so the chooser was shown only for the test's two loads and no save dialog
// appeared.
TEST_F(ProgramTest, DuringALoadKeysActOnTheRowsAlreadyListedAndCommandsWait) {
    load(kTwoItems);
    clockStep = 1;
    window.whileBusy = [this](const BusyReport&) {
        pressKey(4);  // F5
        program.run(CommandId::Load);
        program.run(CommandId::Save);
        return true;
    };
    load(kThreeItems);
    EXPECT_EQ(allMarks(), "1111 1111 0000 0000 0000");
    EXPECT_EQ(window.exportChoosersShown, 2);
    EXPECT_TRUE(window.saveSettingsSeen.empty());
}

// Cancelling at the first report keeps the three rows and their marks, reports no append, ends
// busy once, raises no notice and leaves the undo history as it was.
TEST_F(ProgramTest, ALoadStopsWhenCancelledOrTheWindowGoes) {
    load(kThreeItems);
    pressKey(4);
    clockStep = 1;
    window.whileBusy = [](const BusyReport& report) {
        EXPECT_TRUE(report.cancellable);
        return false;
    };
    load(kTwoItems);
    EXPECT_EQ(program.table().rowCount(), 3u);
    EXPECT_EQ(allMarks(), "1111 1111 1111");
    EXPECT_EQ(window.appended.size(), 1u);
    EXPECT_EQ(window.busyEnded, 1);
    EXPECT_TRUE(window.notices.empty());
    EXPECT_EQ(menuLabel(CommandId::Undo), "撤销 F5 全部极品(&U)");  // the history as it was

    // Cancelled while the rows are made: none of them stays.
    std::string many;
    // 200,000 records make the load report more than once; the callback cancels as soon as the
    // report text names the later stage, so none of the new rows stays.
    for (int record = 0; record < 200'000; ++record) {
        many += "1;Name;x\r\n";
    }
    int reports = 0;
    window.whileBusy = [&reports](const BusyReport& report) {
        ++reports;
        return report.text.find("整理") == std::string::npos;
    };
    load(many);
    EXPECT_GT(reports, 1);
    EXPECT_EQ(program.table().rowCount(), 3u);
    EXPECT_EQ(window.appended.size(), 1u);
    EXPECT_TRUE(window.notices.empty());
    EXPECT_FALSE(program.isBusy());
}

// A key pressed while the bytes are written waits: during the notice every mark is still 0000 as
// in the file, and only afterwards does F1 set row 0 to 1111.
TEST_F(ProgramTest, KeysPressedWhileTheFileIsWrittenWaitForTheOutcome) {
    load(kThreeItems);
    select({0});
    clockStep = 1;
    window.whileBusy = [this](const BusyReport& report) {
        EXPECT_NE(report.text.find("已写入："), std::string::npos);
        pressKey(0);  // F1 while the bytes go out
        return true;
    };
    window.whileNoticeShown = [this](const texts::Notice&) {
        EXPECT_EQ(allMarks(), "0000 0000 0000");  // the list still equals the file
    };
    EXPECT_EQ(save(), "Version=20191122\r\nA=0,0,0,0\r\nB=0,0,0,0\r\nC=0,0,0,0");
    EXPECT_EQ(window.notices.size(), 1u);
    EXPECT_EQ(allMarks(), "1111 0000 0000");
}

// The start folder is the program's own when it takes files and is not a system folder, otherwise
// home; root's /usr/bin and a Program Files folder still count as system. With an empty home the
// program's folder is kept.
TEST(StartFolder, TheProgramsOwnUnlessTheSystemsOrClosed) {
    struct Case {
        const char* program;
        bool takesFiles;
        const char* home;
        const char* start;
    };
    const Case cases[] = {
        {"/home/ann/bestitem-tool", true, "/home/ann", "/home/ann/bestitem-tool"},
        {"/work/build/release/shell", true, "/root", "/work/build/release/shell"},
        {"/usr/bin", true, "/root", "/root"},  // root may write there; it is still the system's
        {"/usr/local/bin", true, "/home/ann", "/home/ann"},
        {"/srv/tools", false, "/home/ann", "/home/ann"},
        {"C:\\Users\\Ann\\Desktop\\bestitem", true, "C:\\Users\\Ann",
         "C:\\Users\\Ann\\Desktop\\bestitem"},
        {"C:\\Program Files\\bestitem", true, "C:\\Users\\Ann", "C:\\Users\\Ann"},
        {"/srv/tools", false, "", "/srv/tools"},  // no home: as before
    };
    for (const Case& c : cases) {
        EXPECT_EQ(startFolder(c.program, c.takesFiles, c.home), c.start) << c.program;
    }
}

}  // namespace
}  // namespace bestitem::testing
