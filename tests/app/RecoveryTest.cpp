// The recovery copy: a list written as it changes and read back whole, copies
// that are damaged, cut short or foreign, a second running program, and where
// the copies live.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/mount.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/RecoveryCopy.h"
#include "app/Texts.h"
#include "formats/LocalDate.h"
#include "formats/RecoveryFiles.h"
#include "formats/RecoveryFormat.h"
#include "tests/TempDir.h"
#include "tests/app/HelperProcess.h"
#include "tests/app/ProgramFixture.h"

namespace bestitem {
namespace {

namespace fs = std::filesystem;
using testing::HolderProcess;
using testing::pathOf;
using testing::readBytes;
using testing::ScopedEnvironment;
using testing::TempDir;
using testing::writeBytes;

// A clock that moves a minute ahead at every reading.
RecoveryWriter::Clock steppingClock(std::int64_t start = 1'700'000'000) {
    // The lambda owns its own copy of now, so each clock made here counts from its start: the
    // default clock reads 1'700'000'060 first, then 1'700'000'120.
    return [now = start]() mutable { return now += 60; };
}

// An ASSERT in this helper returns only from the helper, so the calling test goes on after the
// first differing cell, and only that first difference is reported.
void expectSameTable(const ItemTable& actual, const ItemTable& expected) {
    ASSERT_EQ(actual.rowCount(), expected.rowCount());
    for (std::size_t row = 0; row < expected.rowCount(); ++row) {
        for (int column = 0; column < kItemColumnCount; ++column) {
            ASSERT_EQ(actual.cell(row, column), expected.cell(row, column))
                << "row " << row << ", column " << column;
        }
    }
}

// directory_iterator throws when the folder is missing; the names are sorted so that lists compare
// in a fixed order.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(pathOf(folder))) {
        names.push_back(TempDir::utf8(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Returns the first sorted name ending with the extension, or an empty string when none does;
// ".copy" does not match a name ending ".copy.bad".
std::string withExtension(const std::vector<std::string>& names, std::string_view extension) {
    for (const std::string& name : names) {
        if (name.ends_with(extension)) {
            return name;
        }
    }
    return {};
}

// The files of a set as they are on the disk now, as a killed program leaves
// them: the copy, the rows and the log, without the lock.
void copySet(const std::string& from, const std::string& to) {
    // copy_file fails when the target file already exists, so every call needs a target folder not
    // used before; the tests number their target folders for this.
    fs::create_directories(pathOf(to));
    for (const std::string& name : namesIn(from)) {
        if (!name.ends_with(".lock")) {
            fs::copy_file(pathOf(from) / pathOf(name), pathOf(to) / pathOf(name));
        }
    }
}

// Names of every kind an export holds: duplicates, empty ones, line breaks,
// GBK bytes, field separators.
std::string randomName(std::mt19937& random) {
    static const std::string pieces[] = {
        "", "\xB3\xA4\xBD\xA3", "Sword", "\r\n", "\n", "\r", ";", " ", "\xA1\xCC", "\x81\x40",
    };
    std::string name;
    // random() % 4 gives zero to three pieces, so empty names and repeated names come up often.
    const int length = static_cast<int>(random() % 4);
    for (int i = 0; i < length; ++i) {
        name += pieces[random() % std::size(pieces)];
    }
    return name;
}

// Appends a load of `count` rows, numbered from 1, with a few cells kept aside.
void appendLoad(ItemTable& table, std::size_t count, std::mt19937& random) {
    // count must be at least four, since the cells set below are rows first to first+3.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        names.push_back(randomName(random));
    }
    const std::vector<std::string_view> views(names.begin(), names.end());
    const std::size_t first = table.rowCount();
    table.appendRows(views);
    // These kept-aside number cells, one with a leading zero and one empty, must come back exactly
    // as written.
    table.setCell(first, NumberColumn, "007");
    table.setCell(first + 1, NumberColumn, "");
    table.setCell(first + 2, NumberColumn, "4294967295");
    table.setCell(first + 3, ValuableColumn, "1");  // a mark cell with another text
}

// Sets marks in a span: one pattern, or a mixed pattern with a cell kept aside.
RowSpan changeMarks(ItemTable& table, std::mt19937& random) {
    // The span is [first, end) with first in 0..rowCount-1 and end in first+1..rowCount, so it is
    // never empty and never passes the last row: for 10 rows and first 7, end is 8, 9 or 10. The
    // table must not be empty, or the modulo divides by zero.
    const std::size_t first = random() % table.rowCount();
    const std::size_t end = first + 1 + random() % (table.rowCount() - first);
    // In one case of three every row gets the same four-bit pattern; otherwise each row draws its
    // own.
    const bool uniform = random() % 3 == 0;
    const auto pattern = static_cast<std::uint8_t>(random() % 16);
    for (std::size_t row = first; row < end; ++row) {
        table.setMarkBits(row, uniform ? pattern : static_cast<std::uint8_t>(random() % 16));
    }
    // In half of the mixed cases the first row's Show cell also gets a text of its own.
    if (!uniform && random() % 2 == 0) {
        table.setCell(first, ShowColumn, "\xB6\xD4");
    }
    // The caller hands the returned span to marksChanged.
    return {first, end};
}

// A full round trip: two loads, mixed mark changes flushed now and then, a close that keeps the
// set, then a search that reads it all back.
TEST(RecoveryCopy, AListComesBackCellForCellWithItsLoadsAndTime) {
    TempDir dir;
    const std::string folder = dir.file("state/deeper");  // created as needed
    std::mt19937 random(7);
    ItemTable table;
    std::int64_t lastTime = 0;
    {
        // The clock writes every reading into lastTime, so once the writer is gone lastTime is its
        // last reading, which savedAt must equal.
        RecoveryWriter writer(folder, [&lastTime] { return lastTime += 60; });
        appendLoad(table, 300, random);
        table.setMarkBits(10, 0b1100);  // rows may come with marks
        // Export paths are stored as given, backslashes, spaces and non-ASCII bytes included.
        writer.rowsAppended(table, 0, 300, "C:\\导出\\items.txt");
        appendLoad(table, 200, random);
        writer.rowsAppended(table, 300, 200, "/home/u/second export.txt");
        for (int step = 0; step < 40; ++step) {
            writer.marksChanged(table, changeMarks(table, random));
            // Flushing every seventh step mixes flushed steps with steps still pending at close.
            if (step % 7 == 0) {
                ASSERT_TRUE(writer.flush());
            }
        }
        // close(true) leaves the files for the next search; close(false), in the tests below,
        // leaves the folder empty.
        writer.close(true);
    }
    RecoverySearch search = findRecoverable(folder);
    EXPECT_TRUE(search.notices.empty());
    ASSERT_TRUE(search.copy.has_value());
    const RecoveredList& list = search.copy->list();
    expectSameTable(list.table, table);
    ASSERT_EQ(list.loads.size(), 2u);
    EXPECT_EQ(list.loads[0].exportPath, "C:\\导出\\items.txt");
    EXPECT_EQ(list.loads[1].exportPath, "/home/u/second export.txt");
    // The second load is recorded with its place in the table: 200 rows from row 300.
    EXPECT_EQ(list.loads[1].firstRow, 300u);
    EXPECT_EQ(list.loads[1].rowCount, 200u);
    EXPECT_EQ(list.savedAt, lastTime);
    std::size_t marked = 0;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        marked += table.markBits(row) != 0 ? 1 : 0;
    }
    // markedRowCount counts rows with any mark bit set, as the loop above does.
    EXPECT_EQ(search.copy->markedRowCount(), marked);
    // The question is built from the 500 rows, the marked count, the saved time and today's date.
    EXPECT_EQ(search.copy->question(),
              texts::recoveryQuestion(500, marked, localDateTimeOf(lastTime), currentLocalDate()));

    // Declined: the copy is gone for good.
    search.copy->discard();
    // discard removes every file of the set, so a new search finds nothing.
    EXPECT_TRUE(namesIn(folder).empty());
    EXPECT_FALSE(findRecoverable(folder).copy.has_value());
}

TEST(RecoveryCopy, IsCurrentOnDiskWhileTheProgramRunsAndFoldsALongLogIntoTheCopy) {
    TempDir dir;
    std::mt19937 random(11);
    ItemTable table;
    // 100,000 rows at four bits a row make 50,000 bytes for each full rewrite of the marks.
    appendLoad(table, 100'000, random);
    RecoveryWriter writer(dir.file("live"), steppingClock());
    writer.rowsAppended(table, 0, table.rowCount(), "items.txt");
    // Each step rewrites every row with mixed marks: some 50 kB; a few dozen
    // of them outgrow the copy and the log starts afresh.
    for (int step = 0; step < 40; ++step) {
        for (std::size_t row = 0; row < table.rowCount(); ++row) {
            table.setMarkBits(row, static_cast<std::uint8_t>(random() % 16));
        }
        writer.marksChanged(table, {0, table.rowCount()});
        // After steps 9, 19, 29 and 39 the set on disk is copied as a kill would leave it, and
        // that copy must hold the table as it is.
        if (step % 10 == 9) {
            ASSERT_TRUE(writer.flush());
            // What a kill at this moment would leave.
            const std::string killed = dir.file("killed" + std::to_string(step));
            copySet(dir.file("live"), killed);
            RecoverySearch search = findRecoverable(killed);
            ASSERT_TRUE(search.copy.has_value()) << step;
            expectSameTable(search.copy->list().table, table);
        }
    }
    // 2 << 20 is 2,097,152 bytes, the bound the log must stay under after forty steps.
    EXPECT_LT(fs::file_size(pathOf(dir.file("live")) /
                            pathOf(withExtension(namesIn(dir.file("live")), ".log"))),
              std::uintmax_t{2} << 20);
    // close(false) removes the whole set.
    writer.close(false);
    EXPECT_TRUE(namesIn(dir.file("live")).empty());
}

// A key on a selection with gaps leaves runs of rows set to one pattern
// between rows that kept their mixed marks: logged as such runs, a small part
// of four bits a row, and read back exactly.
TEST(RecoveryCopy, AKeyOnASelectionWithGapsIsLoggedAsRunsAndReadBackExactly) {
    TempDir dir;
    const std::string folder = dir.file("live");
    std::mt19937 random(17);
    ItemTable table;
    appendLoad(table, 20'000, random);
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        // Every row starts with its own random pattern, so the rows left out of the selection keep
        // mixed marks.
        table.setMarkBits(row, static_cast<std::uint8_t>(random() % 16));
    }
    std::vector<std::size_t> selected;
    // The selection runs from row 10 to row 19,989 and leaves out rows 107, 207 and so on, one row
    // in each hundred.
    for (std::size_t row = 10; row < table.rowCount() - 10; ++row) {
        if (row % 100 != 7) {
            selected.push_back(row);
        }
    }
    RecoveryWriter writer(folder, steppingClock());
    writer.rowsAppended(table, 0, table.rowCount(), "items.txt");
    ASSERT_TRUE(writer.flush());
    // The log's name is looked up afresh at each call.
    const auto logSize = [&folder] {
        return fs::file_size(pathOf(folder) / pathOf(withExtension(namesIn(folder), ".log")));
    };
    for (MarkLevel level : {MarkLevel::Valuable, MarkLevel::Show, MarkLevel::Hidden}) {
        const std::uintmax_t before = logSize();
        table.applyLevel(level, MarkScope::Selected, selected);
        // The reported span runs from the first selected row to one past the last, gaps included.
        writer.marksChanged(table, {selected.front(), selected.back() + 1});
        ASSERT_TRUE(writer.flush());
        // Four bits a row over 20,000 rows would be 10,000 bytes; the bound is 20,000 / 2 / 8 =
        // 1,250 bytes, so a step must be logged as runs, not row by row.
        EXPECT_LT(logSize() - before, table.rowCount() / 2 / 8);
        // Each level gets its own folder, since copySet never overwrites.
        const std::string killed = dir.file("killed" + std::to_string(static_cast<int>(level)));
        copySet(folder, killed);
        RecoverySearch search = findRecoverable(killed);
        ASSERT_TRUE(search.copy.has_value());
        expectSameTable(search.copy->list().table, table);
    }
    // Mixed changes after them still read back.
    for (int step = 0; step < 5; ++step) {
        // Random changes after the runs must still replay on top of them.
        writer.marksChanged(table, changeMarks(table, random));
    }
    ASSERT_TRUE(writer.flush());
    copySet(folder, dir.file("mixed"));
    RecoverySearch search = findRecoverable(dir.file("mixed"));
    ASSERT_TRUE(search.copy.has_value());
    expectSameTable(search.copy->list().table, table);
    writer.close(false);
}

// A set made clean by markClean: a search offers nothing, gives no notice and deletes the files.
TEST(RecoveryCopy, ASavedListIsNoCopyToOfferAndAQuietCloseLeavesNothing) {
    TempDir dir;
    const std::string folder = dir.file("state");
    ItemTable table;
    const std::string_view names[] = {"a", "b", "c"};
    table.appendRows(names);
    RecoveryWriter writer(folder, steppingClock());
    writer.rowsAppended(table, 0, 3, "items.txt");
    table.setMarkBits(1, 0b1111);
    writer.marksChanged(table, {1, 2});
    // markClean after the change makes 0b1111 on row 1 the saved state.
    writer.markClean();
    ASSERT_TRUE(writer.flush());
    copySet(folder, dir.file("after-save"));
    RecoverySearch search = findRecoverable(dir.file("after-save"));
    EXPECT_FALSE(search.copy.has_value());
    EXPECT_TRUE(search.notices.empty());
    EXPECT_TRUE(namesIn(dir.file("after-save")).empty());  // deleted, being of no use

    // Undo back to the saved marks is told as such too.
    table.setMarkBits(1, 0);
    // These two calls take row 1 away from the saved 0b1111 and back to it, so the set ends clean
    // again and is not offered.
    writer.marksChanged(table, {1, 2}, true);
    table.setMarkBits(1, 0b1111);
    writer.marksChanged(table, {1, 2}, false);
    ASSERT_TRUE(writer.flush());
    copySet(folder, dir.file("after-undo"));
    EXPECT_FALSE(findRecoverable(dir.file("after-undo")).copy.has_value());

    writer.close(false);
    EXPECT_TRUE(namesIn(folder).empty());
}

// Two writers share one folder with different clocks, the second starting later.
TEST(RecoveryCopy, EachWriterKeepsItsOwnCopyAndTheNewestIsOfferedFirst) {
    TempDir dir;
    const std::string folder = dir.file("state");
    ItemTable older;
    ItemTable newer;
    const std::string_view olderNames[] = {"old"};
    const std::string_view newerNames[] = {"new", "newer"};
    older.appendRows(olderNames);
    newer.appendRows(newerNames);
    {
        RecoveryWriter first(folder, steppingClock(1'000));
        RecoveryWriter second(folder, steppingClock(2'000));
        first.rowsAppended(older, 0, 1, "old.txt");
        second.rowsAppended(newer, 0, 2, "new.txt");
        older.setMarkBits(0, 1);
        newer.setMarkBits(1, 3);
        first.marksChanged(older, {0, 1});
        second.marksChanged(newer, {0, 2});
        ASSERT_TRUE(first.flush());
        ASSERT_TRUE(second.flush());
        // Each writer has its own set of files.
        EXPECT_NE(first.copyPath(), second.copyPath());
        // While they run, neither copy is offered.
        EXPECT_FALSE(findRecoverable(folder).copy.has_value());
    }  // both end with unsaved marks
    // Once both writers are gone, the search offers the set of the second, whose clock read later.
    RecoverySearch search = findRecoverable(folder);
    ASSERT_TRUE(search.copy.has_value());
    expectSameTable(search.copy->list().table, newer);
    // Claimed while the first answer is awaited: a second start is not offered it.
    RecoverySearch meanwhile = findRecoverable(folder);
    // The second search, made while the first still holds its copy, gets the other set.
    ASSERT_TRUE(meanwhile.copy.has_value());
    expectSameTable(meanwhile.copy->list().table, older);
    // Replacing meanwhile gives up its hold on the older set, so a later search can take it.
    meanwhile = RecoverySearch();
    search.copy->discard();
    search = findRecoverable(folder);
    ASSERT_TRUE(search.copy.has_value());
    expectSameTable(search.copy->list().table, older);
    search.copy->discard();
    // After both discards no file is left.
    EXPECT_TRUE(namesIn(folder).empty());
}

// An import into an empty list, or a restored copy written afresh by the
// program that restored it: the rows bring their marks, and those are unsaved.
TEST(RecoveryCopy, MarksThatComeWithRowsAreUnsaved) {
    TempDir dir;
    const std::string folder = dir.file("state");
    ItemTable table;
    const std::string_view names[] = {"a", "b"};
    table.appendRows(names);
    // The row is marked before rowsAppended, so its marks arrive with the rows.
    table.setMarkBits(1, 0b1000);
    {
        RecoveryWriter writer(folder, steppingClock());
        writer.rowsAppended(table, 0, 2, "bestitem.ini");
    }  // ends as the program does on Esc
    // The writer was destroyed without close or flush, and still its set is there to offer.
    RecoverySearch search = findRecoverable(folder);
    ASSERT_TRUE(search.copy.has_value());
    expectSameTable(search.copy->list().table, table);
}

TEST(RecoveryCopy, WritesThatFailAreTriedAgainAndTheCopyCatchesUp) {
    TempDir dir;
    const std::string folder = dir.file("state");
    // A file at the folder's path makes the first flush fail.
    writeBytes(folder, "a file where the folder should be");
    std::mt19937 random(5);
    ItemTable table;
    appendLoad(table, 20, random);
    RecoveryWriter writer(folder, steppingClock());
    writer.rowsAppended(table, 0, 20, "items.txt");
    writer.marksChanged(table, changeMarks(table, random));
    EXPECT_FALSE(writer.flush());
    fs::remove(pathOf(folder));
    // Once the file is gone, the next flush creates the folder and writes all that is pending,
    // including the changes made before the failure.
    EXPECT_TRUE(writer.flush());
    writer.close(true);
    RecoverySearch search = findRecoverable(folder);
    ASSERT_TRUE(search.copy.has_value());
    expectSameTable(search.copy->list().table, table);
}

#ifdef __linux__
// A disk that fills up between steps: nothing half written survives, and once
// there is room again the copy holds the list as it is.
TEST(RecoveryCopy, AFullDiskLeavesNoHalfWrittenStep) {
    TempDir dir;
    const std::string folder = dir.file("small");
    fs::create_directory(pathOf(folder));
    // Mounting needs privileges; without them the test is skipped.
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0) {
        GTEST_SKIP() << "SKIPPED: cannot mount a small tmpfs here (" << std::strerror(errno)
                     << "); the full-disk case is not tested";
    }
    // The destructor unmounts on every way out of the test, a failed ASSERT included; it is
    // declared before the writer's block, so the writer is gone before the unmount.
    const struct Unmount {
        std::string path;
        ~Unmount() { ::umount(path.c_str()); }
    } unmount{folder};
    std::mt19937 random(9);
    ItemTable table;
    appendLoad(table, 2000, random);
    {
        RecoveryWriter writer(folder, steppingClock());
        writer.rowsAppended(table, 0, 2000, "items.txt");
        ASSERT_TRUE(writer.flush());
        const std::string filler = folder + "/filler";
        {
            std::FILE* file = std::fopen(filler.c_str(), "wb");
            const std::string block(4096, 'f');
            // The filler grows in 4096-byte blocks until a write or a flush fails, leaving the
            // small disk full.
            while (std::fwrite(block.data(), 1, block.size(), file) == block.size() &&
                   std::fflush(file) == 0) {
            }
            std::fclose(file);
        }
        writer.marksChanged(table, changeMarks(table, random));
        appendLoad(table, 2000, random);
        writer.rowsAppended(table, 2000, 2000, "more.txt");
        writer.marksChanged(table, changeMarks(table, random));
        // The mark changes and the new load cannot be written while the filler takes the room.
        EXPECT_FALSE(writer.flush());
        fs::remove(pathOf(filler));
        // With the filler removed, the retry writes every pending step.
        EXPECT_TRUE(writer.flush());
        writer.close(true);
    }
    RecoverySearch search = findRecoverable(folder);
    // No notice means the search found no half-written step.
    EXPECT_TRUE(search.notices.empty());
    ASSERT_TRUE(search.copy.has_value());
    expectSameTable(search.copy->list().table, table);
}
#endif

// A set of files written through steps whose table states are kept.
struct SetWithSteps {
    // dir is declared before folder, so folder's initializer can call dir.file.
    TempDir dir;
    std::string folder = dir.file("written");
    // states[i] is the table after step i and logSizes[i] the log's size after it, so step i+1's
    // record lies between logSizes[i] and logSizes[i+1].
    std::vector<ItemTable> states;         // after each step
    std::vector<std::uintmax_t> logSizes;  // after each step
    std::string logName;

    SetWithSteps() {
        std::mt19937 random(3);
        ItemTable table;
        appendLoad(table, 50, random);
        RecoveryWriter writer(folder, steppingClock());
        writer.rowsAppended(table, 0, 50, "items.txt");
        EXPECT_TRUE(writer.flush());  // the first copy; each step below adds one log record
        for (int step = 0; step < 4; ++step) {
            writer.marksChanged(table, changeMarks(table, random));
            EXPECT_TRUE(writer.flush());
            logName = withExtension(namesIn(folder), ".log");
            logSizes.push_back(fs::file_size(pathOf(folder) / pathOf(logName)));
            // The snapshot keeps the number, the name and each mark column from kFirstMarkColumn
            // on.
            ItemTable state;
            for (std::size_t row = 0; row < table.rowCount(); ++row) {
                state.appendRow(table.cell(row, 0), table.name(row));
                for (int column = kFirstMarkColumn; column < kItemColumnCount; ++column) {
                    state.setCell(row, column, table.cell(row, column));
                }
            }
            states.push_back(std::move(state));
        }
        // close(true) ends the log with the close's record, after the fourth step.
        writer.close(true);
    }
    // Path of the file with this extension in another folder; the name is looked up in the written
    // folder, since copySet keeps the names.
    std::string file(const std::string& folderName, std::string_view extension) const {
        return TempDir::utf8(pathOf(dir.file(folderName)) /
                             pathOf(withExtension(namesIn(folder), extension)));
    }
};

TEST(RecoveryCopy, ALastStepCutShortKeepsTheStepsBeforeIt) {
    SetWithSteps set;
    // The fourth step's record spans logSizes[2] to logSizes[3].
    const std::uintmax_t lastStart = set.logSizes[2];
    const std::uintmax_t lastEnd = set.logSizes[3];
    // A record of over 20 bytes gives the loop below at least three cut points at its 7-byte
    // spacing.
    ASSERT_GT(lastEnd - lastStart, 20u);
    // Cut anywhere inside the last step, or whole but with a damaged byte.
    for (std::uintmax_t cut = lastStart + 1; cut < lastEnd; cut += 7) {
        const std::string name = "cut" + std::to_string(cut);
        copySet(set.folder, set.dir.file(name));
        // Cutting inside the fourth step drops it and the close record, so the set reads back as
        // after the third step, states[2], with no notice.
        fs::resize_file(pathOf(set.file(name, ".log")), cut);
        RecoverySearch search = findRecoverable(set.dir.file(name));
        ASSERT_TRUE(search.copy.has_value()) << cut;
        EXPECT_TRUE(search.notices.empty());
        expectSameTable(search.copy->list().table, set.states[2]);
    }
    // (The log ends with the close's record; the step is made the last one here.)
    copySet(set.folder, set.dir.file("flipped"));
    // Cut at lastEnd, the log loses the close record and the fourth step becomes its last; a byte
    // changed near its end makes that step be dropped as cut short.
    std::string log = readBytes(set.file("flipped", ".log")).substr(0, lastEnd);
    log[log.size() - 3] ^= 0x40;
    writeBytes(set.file("flipped", ".log"), log);
    RecoverySearch search = findRecoverable(set.dir.file("flipped"));
    ASSERT_TRUE(search.copy.has_value());
    expectSameTable(search.copy->list().table, set.states[2]);
}

// Damage that is not a cut-short last step: the copy is set aside, told of in
// one line, and nothing is offered.
TEST(RecoveryCopy, DamagedCopiesAreSetAsideAndNeverOffered) {
    // Each case damages one file in a fresh copy of the set and expects no copy, one notice, and
    // only ".bad" files left.
    SetWithSteps set;
    const std::string copy =
        readBytes(set.folder + "/" + withExtension(namesIn(set.folder), ".copy"));
    const std::string rows =
        readBytes(set.folder + "/" + withExtension(namesIn(set.folder), ".rows"));
    const std::string log =
        readBytes(set.folder + "/" + withExtension(namesIn(set.folder), ".log"));
    struct Case {
        std::string name;
        std::function<void(const std::string& folder)> damage;
    };
    std::vector<Case> cases;
    // Makes a damage that replaces the file with this extension in the case's folder by the given
    // bytes.
    const auto rewrite = [&set](std::string_view extension, std::string bytes) {
        return [&set, extension, bytes](const std::string& folder) {
            writeBytes(set.file(folder, extension), bytes);
        };
    };
    cases.push_back({"empty copy", rewrite(".copy", "")});
    // Each tenth length below the copy's full size.
    for (std::size_t cut = 10; cut < copy.size(); cut += 10) {
        cases.push_back(
            {"copy cut at " + std::to_string(cut), rewrite(".copy", copy.substr(0, cut))});
    }
    std::string newerVersion = copy;
    // The copy starts with an 8-byte tag and then the version, low byte first, as the crafted copy
    // below is written, so byte 8 is the version's low byte and the notice must name version 9.
    newerVersion[8] = 9;
    cases.push_back({"copy of another version", rewrite(".copy", newerVersion)});
    std::string flipped = copy;
    flipped[copy.size() / 2] ^= 0x01;
    cases.push_back({"copy with a changed byte", rewrite(".copy", flipped)});
    cases.push_back({"a folder in place of the copy", [&set](const std::string& folder) {
                         const std::string path = set.file(folder, ".copy");
                         fs::remove(pathOf(path));
                         fs::create_directory(pathOf(path));
                     }});
    cases.push_back({"rows cut short", rewrite(".rows", rows.substr(0, rows.size() - 5))});
    cases.push_back({"rows missing", [&set](const std::string& folder) {
                         fs::remove(pathOf(set.file(folder, ".rows")));
                     }});
    std::string rowsFlipped = rows;
    rowsFlipped[rows.size() / 2] ^= 0x20;
    cases.push_back({"rows with a changed byte", rewrite(".rows", rowsFlipped)});
    std::string logFlipped = log;
    logFlipped[static_cast<std::size_t>(set.logSizes[0]) + 20] ^= 0x08;  // inside step 2 of 4
    cases.push_back({"log with a changed byte before its end", rewrite(".log", logFlipped)});
    // The log's first 32 bytes are replaced by a header that logFileHeader makes for other values.
    const std::string otherSet = recovery::logFileHeader(12345, 1) + log.substr(32);
    cases.push_back({"log of another set", rewrite(".log", otherSet)});
#ifndef _WIN32
    // Root can read a file whatever its mode, so as root the case gives the copy to another owner
    // instead of taking away its read permission.
    if (::geteuid() == 0) {
        cases.push_back({"another user's copy", [&set](const std::string& folder) {
                             ASSERT_EQ(::chown(set.file(folder, ".copy").c_str(), 65534, 65534), 0);
                         }});
    } else {
        std::printf("SKIPPED: another user's copy (needs root to give a file away)\n");
        cases.push_back({"a copy without read permission", [&set](const std::string& folder) {
                             ::chmod(set.file(folder, ".copy").c_str(), 0);
                         }});
    }
#else
    std::printf(
        "SKIPPED: another user's copy (Windows keeps the folder per user; no owner test)\n");
#endif

    int index = 0;
    for (const Case& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        const std::string name = "case" + std::to_string(index++);
        copySet(set.folder, set.dir.file(name));
        const std::string copyName = withExtension(namesIn(set.folder), ".copy");
        damaged.damage(name);
        RecoverySearch search = findRecoverable(set.dir.file(name));
        EXPECT_FALSE(search.copy.has_value());
        ASSERT_EQ(search.notices.size(), 1u);
        // The damaged copy is renamed with ".bad" added, in the case's own folder.
        const std::string kept = joinPath(set.dir.file(name), copyName + ".bad");
        // A copy of another version gets its own text, naming the version read.
        EXPECT_EQ(search.notices[0], damaged.name == "copy of another version"
                                         ? texts::recoveryCopyOtherVersionText(kept, 9)
                                         : texts::recoveryCopySetAsideText(kept));
        EXPECT_EQ(search.notices[0].find_first_of("\r\n"), std::string::npos);
        const std::vector<std::string> left = namesIn(set.dir.file(name));
        EXPECT_TRUE(std::find(left.begin(), left.end(), copyName + ".bad") != left.end());
        for (const std::string& file : left) {
            EXPECT_TRUE(file.ends_with(".bad")) << file;  // nothing to offer next time either
        }
        EXPECT_FALSE(findRecoverable(set.dir.file(name)).copy.has_value());
    }
}

TEST(RecoveryCopy, ACopyOfARunningProgramIsNeverTakenAndIsOfferedOnceItIsKilled) {
    TempDir dir;
    const std::string folder = dir.file("state");
    const std::string ready = dir.file("ready");
    // The helper process holds a set open and creates the ready file once it is written.
    HolderProcess holder(folder, ready);
    ASSERT_TRUE(holder.started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 20 ms for up to 30 seconds.
    while (!fs::exists(pathOf(ready)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(fs::exists(pathOf(ready)));
    const std::vector<std::string> held = namesIn(folder);

    // While the holder runs, its set is neither offered, nor told of, nor renamed: the names stay
    // as they were.
    RecoverySearch running = findRecoverable(folder);
    EXPECT_FALSE(running.copy.has_value());
    EXPECT_TRUE(running.notices.empty());
    EXPECT_EQ(namesIn(folder), held);

    // After the kill the same set is offered; its rows and marks are what the helper wrote.
    holder.kill();
    RecoverySearch ended = findRecoverable(folder);
    EXPECT_TRUE(ended.notices.empty());
    ASSERT_TRUE(ended.copy.has_value());
    const ItemTable& table = ended.copy->list().table;
    ASSERT_EQ(table.rowCount(), 7u);
    EXPECT_EQ(ended.copy->markedRowCount(), 3u);
    EXPECT_EQ(table.name(4), "E");
    EXPECT_EQ(table.markBits(4), markPattern(MarkLevel::Valuable));
    EXPECT_EQ(table.markBits(3), 0);
    ASSERT_EQ(ended.copy->list().loads.size(), 1u);
    EXPECT_EQ(ended.copy->list().loads[0].exportPath, "export.txt");
    ended.copy->discard();
    EXPECT_TRUE(namesIn(folder).empty());
}

// A copy whose header claims more rows than its rows file can hold, a huge
// copy of random bytes: set aside from their sizes and headers, before any row
// is made. Leftovers of writes cut short go.
TEST(RecoveryCopy, AHugeOrCraftedCopyIsSetAsideFromItsHeaderAndSize) {
    TempDir dir;
    const std::string folder = dir.file("state");
    fs::create_directory(pathOf(folder));
    std::string crafted = "BIRECOPY";
    // put writes the low byte first, so every header field below is little-endian.
    const auto put = [&crafted](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            crafted.push_back(static_cast<char>(value >> (8 * i)));
        }
    };
    put(recovery::kFormatVersion, 4);
    put(1, 8);              // set
    put(1, 8);              // generation
    put(1'700'000'000, 8);  // time
    put(0, 8);              // step
    put(1, 1);              // unsaved
    // 0x7FFFFFFF rows with one pattern for all describe 2,147,483,647 rows in a few bytes.
    put(0x7FFFFFFF, 8);     // rows
    put(1, 1);              // one pattern for all rows
    put(0x0F, 1);
    put(0, 8);  // no cells kept aside
    // The CRC covers every byte before it, so the header passes its checksum and only its size
    // claim can reject it.
    put(recovery::crc32(crafted), 4);
    recovery::CopyState state;
    EXPECT_EQ(recovery::readCopy(crafted, "", state, 1000), recovery::Damage::Damaged);
    // No row was made: the marks stay at zero rows.
    EXPECT_EQ(state.marks.rowCount(), 0u);

    writeBytes(folder + "/recovery-1-0000000000000001.copy", crafted);
    // The same header as a file, next to a rows file that holds only its header, so the rows file
    // cannot hold the rows claimed.
    writeBytes(folder + "/recovery-1-0000000000000001.rows", recovery::rowsFileHeader(1));
    // 8 MiB of random bytes as a second copy.
    std::string noise(std::size_t{8} << 20, '\0');
    std::mt19937 random(1);
    for (char& byte : noise) {
        byte = static_cast<char>(random());
    }
    writeBytes(folder + "/recovery-2-0000000000000002.copy", noise);
    // Leftovers of writes cut short: a ".copy.new" and a temporary name.
    writeBytes(folder + "/recovery-3-0000000000000003.copy.new", "cut short");
    writeBytes(folder + "/.bestitem-Ab12Cd", "cut short");
    RecoverySearch search = findRecoverable(folder);
    EXPECT_FALSE(search.copy.has_value());
    // One notice for each of the two copies; the leftovers give none.
    EXPECT_EQ(search.notices.size(), 2u);
    // No file without ".bad" is left.
    for (const std::string& name : namesIn(folder)) {
        EXPECT_TRUE(name.ends_with(".bad")) << name;
    }
}

// Every damaged copy is set aside as *.bad; a start keeps only the newest few
// sets of them, whole, so hundreds of them do not pile up for ever.
TEST(RecoveryCopy, AStartKeepsOnlyTheNewestFewSetsOfDamagedCopies) {
    TempDir dir;
    const std::string folder = dir.folder();
    const auto now = fs::file_time_type::clock::now();
    // Each set-aside file gets its age in days as its write time; a set is one program's files
    // with one number, ".2" and ".3" marking later sets of program 1.
    const auto setAside = [&](const std::string& files, int daysAgo,
                              std::initializer_list<const char*> suffixes) {
        for (const char* suffix : suffixes) {
            const std::string path = folder + "/" + files + suffix;
            writeBytes(path, "damaged");
            fs::last_write_time(pathOf(path), now - std::chrono::hours(24 * daysAgo));
        }
    };
    // Newest first; the second set of one program is numbered.
    setAside("recovery-1-0000000000000001", 0, {".copy.bad", ".rows.bad", ".log.bad"});
    setAside("recovery-2-0000000000000002", 1, {".behind.bad", ".rows.bad"});
    setAside("recovery-1-0000000000000001", 2, {".copy.2.bad", ".rows.2.bad"});
    setAside("recovery-3-0000000000000003", 3, {".copy.bad"});
    setAside("recovery-4-0000000000000004", 4, {".copy.bad", ".rows.bad"});
    setAside("recovery-5-0000000000000005", 5, {".copy.bad", ".rows.bad"});
    setAside("recovery-6-0000000000000006", 40, {".copy.bad", ".rows.bad", ".log.bad"});
    setAside("recovery-1-0000000000000001", 60, {".copy.3.bad"});
    setAside("notes", 90, {".bad"});  // not ours
    // The five newest sets, aged 0 to 4 days, stay whole; the sets aged 5, 40 and 60 days go, and
    // notes.bad, which has no recovery name, stays.
    findRecoverable(folder);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{
                                   "notes.bad",
                                   "recovery-1-0000000000000001.copy.2.bad",
                                   "recovery-1-0000000000000001.copy.bad",
                                   "recovery-1-0000000000000001.log.bad",
                                   "recovery-1-0000000000000001.rows.2.bad",
                                   "recovery-1-0000000000000001.rows.bad",
                                   "recovery-2-0000000000000002.behind.bad",
                                   "recovery-2-0000000000000002.rows.bad",
                                   "recovery-3-0000000000000003.copy.bad",
                                   "recovery-4-0000000000000004.copy.bad",
                                   "recovery-4-0000000000000004.rows.bad",
                               }));
}

#ifndef _WIN32
// A link planted at a recovery file's name, or a state folder that is a link,
// another user's or open to others: nothing outside the folder is ever written.
TEST(RecoveryCopy, NeverFollowsALinkAndTrustsOnlyAPrivateFolder) {
    TempDir dir;
    const std::string folder = dir.file("state");
    const std::string victim = dir.file("victim.txt");
    writeBytes(victim, "someone else's file");
    ItemTable table;
    const std::string_view names[] = {"a", "b", "c"};
    table.appendRows(names);
    {
        RecoveryWriter writer(folder, steppingClock());
        writer.rowsAppended(table, 0, 1, "items.txt");
        ASSERT_TRUE(writer.flush());
        const std::string copy = writer.copyPath();
        struct stat status {};
        ASSERT_EQ(::stat(copy.c_str(), &status), 0);
        // The copy is created with mode 0600 and the folder with 0700: only the owner may read or
        // write them.
        EXPECT_EQ(status.st_mode & 07777, 0600u);
        ASSERT_EQ(::stat(folder.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0700u);
        fs::remove(pathOf(copy));
        // The copy and its ".new" name are replaced by links to a file outside the folder.
        fs::create_symlink(pathOf(victim), pathOf(copy));
        fs::create_symlink(pathOf(victim), pathOf(copy + ".new"));
        writer.rowsAppended(table, 1, 2, "more.txt");  // the copy is written afresh
        table.setMarkBits(2, 0b0111);
        writer.marksChanged(table, {2, 3});
        ASSERT_TRUE(writer.flush());
        // After the flush the copy is a plain file again with mode 0600, and the linked file is
        // unchanged.
        EXPECT_FALSE(fs::is_symlink(pathOf(copy)));
        ASSERT_EQ(::stat(copy.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u);
    }
    EXPECT_EQ(readBytes(victim), "someone else's file");
    RecoverySearch search = findRecoverable(folder);
    ASSERT_TRUE(search.copy.has_value());
    expectSameTable(search.copy->list().table, table);
    search.copy->discard();

    // Folders the copy must not trust.
    const std::string elsewhere = dir.file("elsewhere");
    fs::create_directory(pathOf(elsewhere));
    ::chmod(elsewhere.c_str(), 0700);
    // A folder case: how the folder is made and which FolderProblem the writer must report for it.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        FolderProblem problem;
    };
    std::vector<Case> cases = {
        {"a link to a folder",
         [&](const std::string& path) {
             fs::create_directory_symlink(pathOf(elsewhere), pathOf(path));
         },
         FolderProblem::IsALink},
        {"writable by others",
         [](const std::string& path) {
             // chmod then sets 0777 outright, so the umask plays no part.
             fs::create_directory(pathOf(path));
             ::chmod(path.c_str(), 0777);
         },
         FolderProblem::OthersCanWrite},
        {"a plain file", [](const std::string& path) { writeBytes(path, "x"); },
         FolderProblem::NotAFolder},
    };
    if (::geteuid() == 0) {
        cases.push_back({"another user's",
                         [](const std::string& path) {
                             fs::create_directory(pathOf(path));
                             ::chmod(path.c_str(), 0700);
                             ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
                         },
                         FolderProblem::OtherOwner});
    } else {
        std::printf("SKIPPED: another user's folder (needs root to give a folder away)\n");
    }
    int index = 0;
    for (const Case& untrusted : cases) {
        SCOPED_TRACE(untrusted.name);
        const std::string path = dir.file("untrusted" + std::to_string(index++));
        untrusted.make(path);
        RecoveryWriter writer(path, steppingClock());
        writer.rowsAppended(table, 0, 3, "items.txt");
        // For each folder the flush fails, and trouble() names the problem and the folder path as
        // given.
        EXPECT_FALSE(writer.flush());
        const std::optional<RecoveryTrouble> trouble = writer.trouble();
        ASSERT_TRUE(trouble.has_value());
        EXPECT_EQ(trouble->problem, untrusted.problem);
        EXPECT_EQ(trouble->folder, path);
        writer.close(true);
    }
    // Nothing was written through the linked folder.
    EXPECT_TRUE(namesIn(elsewhere).empty());
}
#endif

#ifndef _WIN32
// A lock that is a link or an empty folder is no running program's: the set is
// offered all the same.
TEST(RecoveryCopy, ALockThatIsALinkOrAFolderIsStale) {
    TempDir dir;
    const std::string folder = dir.file("state");
    ItemTable table;
    const std::string_view names[] = {"a"};
    table.appendRows(names);
    table.setMarkBits(0, 0b1000);
    {
        RecoveryWriter writer(folder, steppingClock());
        writer.rowsAppended(table, 0, 1, "items.txt");
    }
    const std::string copy = withExtension(namesIn(folder), ".copy");
    // The lock's name is the copy's name with ".copy" replaced by ".lock".
    const std::string lock =
        folder + "/" + copy.substr(0, copy.size() - std::string_view(".copy").size()) + ".lock";
    for (bool link : {true, false}) {
        SCOPED_TRACE(link ? "link" : "folder");
        const std::string killed = dir.file(link ? "link" : "folder");
        copySet(folder, killed);
        // lock.substr(folder.size()) keeps "/name.lock", so the planted lock sits under the same
        // name in the copied folder.
        const std::string planted = killed + lock.substr(folder.size());
        if (link) {
            // A link to a path that does not exist.
            fs::create_symlink(pathOf(dir.file("nowhere")), pathOf(planted));
        } else {
            fs::create_directory(pathOf(planted));
        }
        // Either lock is taken as stale, and the set is offered.
        RecoverySearch search = findRecoverable(killed);
        ASSERT_TRUE(search.copy.has_value());
        expectSameTable(search.copy->list().table, table);
    }
}
#endif

#ifdef __linux__
// Writes that fail mid-session (a full disk, here a file-size limit): the copy
// left on disk is offered as what it is, a copy that stopped at some step,
// never as the list's current marks; once writing works again it catches up.
TEST(RecoveryCopy, ACopyThatFellBehindIsOfferedAsSuchAndCatchesUpLater) {
    TempDir dir;
    const std::string folder = dir.file("state");
    std::mt19937 random(13);
    ItemTable table;
    appendLoad(table, 400, random);
    ItemTable lastWritten;
    std::uint64_t limit = 0;
    // Two passes: in the first the limit stays until close; in the second it is lifted before
    // close.
    for (bool recovers : {false, true}) {
        SCOPED_TRACE(recovers ? "recovers" : "stays full");
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending
        // the process.
        std::signal(SIGXFSZ, SIG_IGN);
        {
            RecoveryWriter writer(folder, steppingClock());
            writer.rowsAppended(table, 0, table.rowCount(), "items.txt");
            writer.marksChanged(table, changeMarks(table, random));  // step 1
            writer.marksChanged(table, changeMarks(table, random));  // step 2
            ASSERT_TRUE(writer.flush());
            EXPECT_FALSE(writer.trouble().has_value());
            // lastWritten is the table after step 2, what the copy holds if writing stops from
            // here.
            lastWritten = ItemTable();
            for (std::size_t row = 0; row < table.rowCount(); ++row) {
                lastWritten.appendRow(table.cell(row, 0), table.name(row));
                lastWritten.setMarkBits(row, table.markBits(row));
                for (int column = kFirstMarkColumn; column < kItemColumnCount; ++column) {
                    lastWritten.setCell(row, column, table.cell(row, column));
                }
            }
            std::uintmax_t largest = 0;
            for (const std::string& name : namesIn(folder)) {
                largest = std::max(largest, fs::file_size(pathOf(folder) / pathOf(name)));
            }
            // The limit is the largest file's current size, so the rows file cannot grow for the
            // 400 new rows.
            limit = largest;
            const rlimit small{limit, RLIM_INFINITY};
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
            appendLoad(table, 400, random);  // the rows file cannot grow
            writer.rowsAppended(table, 400, 400, "more.txt");
            writer.marksChanged(table, changeMarks(table, random));  // step 3
            EXPECT_FALSE(writer.flush());
            const std::optional<RecoveryTrouble> trouble = writer.trouble();
            ASSERT_TRUE(trouble.has_value());
            EXPECT_EQ(trouble->failure.failure, WriteFailure::DiskFull);
            if (recovers) {
                const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
                ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &unlimited), 0);
                // With the limit lifted, the retry writes the pending load and step 3.
                EXPECT_TRUE(writer.flush());  // tried again: the copy catches up
                EXPECT_FALSE(writer.trouble().has_value());
            }
            writer.close(true);
        }
        // The limit is lifted either way before the search reads the set.
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &unlimited), 0);
        RecoverySearch search = findRecoverable(folder);
        EXPECT_TRUE(search.notices.empty());
        ASSERT_TRUE(search.copy.has_value());
        if (recovers) {
            EXPECT_FALSE(search.copy->list().behind);
            expectSameTable(search.copy->list().table, table);
            EXPECT_TRUE(search.copy->question().starts_with("上次关闭时有未保存的标记"));
        } else {
            // The set is marked behind, stopped at step 2, and holds lastWritten, not the table.
            EXPECT_TRUE(search.copy->list().behind);
            EXPECT_EQ(search.copy->list().step, 2u);
            expectSameTable(search.copy->list().table, lastWritten);
            EXPECT_TRUE(search.copy->question().starts_with("恢复副本停在 "))
                << search.copy->question();
            EXPECT_NE(search.copy->question().find(" 的第 2 步之后，此后的标记未能保存"),
                      std::string::npos);
        }
        search.copy->discard();
        EXPECT_TRUE(namesIn(folder).empty());
        // Back to 400 rows, so the second pass starts from the same size.
        table.truncate(400);
    }
}
#endif

// On Windows the folder is LOCALAPPDATA, else USERPROFILE with AppData\Local; elsewhere
// XDG_STATE_HOME when absolute, else HOME with .local/state; the tool's name is appended, and a
// trailing slash is not doubled.
TEST(RecoveryFolder, ComesFromTheEnvironment) {
#ifdef _WIN32
    {
        ScopedEnvironment local("LOCALAPPDATA", "C:\\Users\\张三\\AppData\\Local");
        EXPECT_EQ(defaultRecoveryFolder(), "C:\\Users\\张三\\AppData\\Local\\bestitem-tool");
    }
    {
        ScopedEnvironment local("LOCALAPPDATA", std::nullopt);
        ScopedEnvironment profile("USERPROFILE", "C:\\Users\\u");
        EXPECT_EQ(defaultRecoveryFolder(), "C:\\Users\\u\\AppData\\Local\\bestitem-tool");
    }
#else
    ScopedEnvironment home("HOME", "/home/张三");
    {
        ScopedEnvironment state("XDG_STATE_HOME", "/var/state/u/");
        EXPECT_EQ(defaultRecoveryFolder(), "/var/state/u/bestitem-tool");
    }
    {
        ScopedEnvironment state("XDG_STATE_HOME", "relative/state");  // ignored, as XDG says
        EXPECT_EQ(defaultRecoveryFolder(), "/home/张三/.local/state/bestitem-tool");
    }
    {
        ScopedEnvironment state("XDG_STATE_HOME", std::nullopt);
        EXPECT_EQ(defaultRecoveryFolder(), "/home/张三/.local/state/bestitem-tool");
    }
#endif
}

// On the same day the question shows only the time, on another day the date too; counts take
// commas every three digits, as 1,234,567. A fifth argument, the step, selects the text for a copy
// that stopped at that step.
TEST(RecoveryTexts, TheQuestionNamesTheCountsAndTheLocalTime) {
    const LocalDateTime savedAt{{2026, 3, 7}, 9, 5};
    EXPECT_EQ(texts::recoveryQuestion(1234567, 89, savedAt, {2026, 3, 7}),
              "上次关闭时有未保存的标记（09:05）：共 1,234,567 个物品，89 个有标记。是否恢复？");
    EXPECT_EQ(texts::recoveryQuestion(3, 2, savedAt, {2026, 3, 8}),
              "上次关闭时有未保存的标记（2026-03-07 09:05）：共 3 个物品，2 个有标记。是否恢复？");
    EXPECT_EQ(texts::recoveryQuestion(3, 2, savedAt, {2026, 3, 7}, 84),
              "恢复副本停在 09:05 的第 84 步之后，此后的标记未能保存。\r\n副本中共 3 个物品，2 "
              "个有标记。是否恢复？");
}

}  // namespace
}  // namespace bestitem

namespace bestitem::testing {
namespace {

// The program keeps the copy as the user works, and offers it at the next start.
class ProgramRecoveryTest : public ::testing::Test {
protected:
    // Every start gets the same fixed date, which a saved file shows as Version=20191122, and the
    // same state folder, so a later start sees what an earlier one left.
    std::unique_ptr<Program> start(FakeWindow& window, FakeKeys& keys) {
        return std::make_unique<Program>(window, window, keys,
                                         ProgramClock{[] {
                                                          return LocalDate{2019, 11, 22};
                                                      },
                                                      {}},
                                         state.folder());
    }
    // A session that loads the export, presses one key on the selection and
    // ends with the marks unsaved.
    void markAndQuit(const std::string& exportPath, int key, LargeVector<std::size_t> selection) {
        // The program is destroyed at the end of this function with its marks unsaved, leaving a
        // set in the state folder.
        FakeWindow window;
        FakeKeys keys;
        auto program = start(window, keys);
        program->loadPath(exportPath);
        window.selection = std::move(selection);
        // key indexes the bound keys; index 4 is called F5 in the tests below.
        program->notifyKey(program->state().keys.ids[static_cast<std::size_t>(key)]);
    }
    // Applies a rule file of these lines; the report's text.
    std::string applyRules(Program& program, FakeWindow& window, std::string_view lines) {
        // The rule file's path is queued as the answer to the next open dialog; the last notice's
        // text is returned, or "" when there is none.
        const std::string rules = files.file("rules.txt");
        writeBytes(rules, lines);
        window.openPaths.push_back(rules);
        program.run(CommandId::ApplyRules);
        return window.notices.empty() ? std::string() : window.notices.back().text;
    }
    std::string exportFile(const std::string& bytes) {
        // Each export gets a new numbered name.
        const std::string path = files.file("export" + std::to_string(++exports) + ".txt");
        writeBytes(path, bytes);
        return path;
    }

    TempDir state;
    TempDir files;
    int exports = 0;
};

TEST_F(ProgramRecoveryTest, UnsavedMarksComeBackAfterAnExitAndASaveMakesTheCopyClean) {
    const std::string first = exportFile("1;\xB3\xA4\xBD\xA3;x\r\n2;Sword;y");
    // The lone LF stays inside the name "a\nb".
    const std::string second = exportFile("1;a\nb;z\r\n");
    {
        FakeWindow window;
        window.holdSoonWork = true;  // Esc comes before the loads' rows are copied
        FakeKeys keys;
        auto program = start(window, keys);
        // Before any set exists, offerRecovery asks nothing.
        program->offerRecovery();  // nothing yet
        EXPECT_TRUE(window.questions.empty());
        program->loadPath(first);
        program->loadPath(second);
        window.selection = {1, 2};
        program->notifyKey(program->state().keys.ids[1]);  // F2
    }                                                      // Esc: the program ends, its copy stays

    FakeWindow window;
    FakeKeys keys;
    window.answers = {true};
    auto program = start(window, keys);
    program->offerRecovery();
    ASSERT_EQ(window.questions.size(), 1u);
    EXPECT_EQ(window.questions[0].title, "恢复未保存的标记");
    EXPECT_TRUE(window.questions[0].text.starts_with("上次关闭时有未保存的标记（"))
        << window.questions[0].text;
    ASSERT_EQ(program->table().rowCount(), 3u);
    // The restored name keeps the export's bytes.
    EXPECT_EQ(program->table().name(0), "\xB3\xA4\xBD\xA3");
    EXPECT_EQ(program->table().cell(2, 0), "1");  // numbered within its load
    EXPECT_EQ(program->table().name(2), "a\nb");
    // Rows 1 and 2 carry the pattern F2 gave them in the first session.
    EXPECT_EQ(marksOf(program->table()), "0000 0111 0111");
    EXPECT_EQ(window.shownPath, second);
    // The restored rows reach the window in one append of rows 0 to 3.
    EXPECT_EQ(window.appended, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 3}}));
    EXPECT_EQ(keys.grabs.size(), 9u);  // bound as a load binds them
    EXPECT_EQ(window.columnWidths[0], 50);
    EXPECT_TRUE(program->hasUnsavedMarks());

    // The restore is the base of the history: undo stops there. A key that
    // changes nothing makes no step, so Ctrl+Z right after it reaches no further.
    EXPECT_FALSE(program->canUndo());
    window.selection = {1};
    program->notifyKey(program->state().keys.ids[3]);  // F4 on a row that shows already
    program->run(CommandId::Undo);
    EXPECT_EQ(marksOf(program->table()), "0000 0111 0111");
    window.selection = {0};
    // F1 on row 0, then Undo brings back the restored marks and goes no further.
    program->notifyKey(program->state().keys.ids[0]);  // F1
    program->run(CommandId::Undo);
    EXPECT_EQ(marksOf(program->table()), "0000 0111 0111");
    EXPECT_FALSE(program->canUndo());
    EXPECT_TRUE(program->hasUnsavedMarks());
    window.savePaths.push_back(files.file("bestitem.ini"));
    program->run(CommandId::Save);
    // The saved file starts with the fixed date as its version, and the name with the LF is
    // written as it is.
    EXPECT_EQ(readBytes(files.file("bestitem.ini")),
              "Version=20191122\r\n\xB3\xA4\xBD\xA3=0,0,0,0\r\nSword=0,1,1,1\r\na\nb=0,1,1,1");
    program.reset();  // saved: nothing to offer

    FakeWindow later;
    FakeKeys laterKeys;
    auto next = start(later, laterKeys);
    next->offerRecovery();
    EXPECT_TRUE(later.questions.empty());
    // Saved and closed, the state folder holds no file.
    EXPECT_EQ(entriesIn(state.path()), 0u);
}

TEST_F(ProgramRecoveryTest, NoDiscardsTheCopy) {
    markAndQuit(exportFile("1;A;x"), 4, {});  // F5
    // The first start offers the copy and the answer No discards it; the second start has nothing
    // to offer.
    for (bool offered : {true, false}) {
        FakeWindow window;
        FakeKeys keys;
        window.answers = {false};
        auto program = start(window, keys);
        program->offerRecovery();
        EXPECT_EQ(window.questions.size(), offered ? 1u : 0u);
        EXPECT_EQ(program->table().rowCount(), 0u);
    }
}

// Where no copy can be kept the user is told once, and Esc asks before unsaved
// marks go; a fallback folder takes the copy where it can.
TEST_F(ProgramRecoveryTest, ACopyThatCannotBeKeptIsToldOnceAndEscAsksFirst) {
    const std::string path = exportFile("1;A;x\r\n2;B;y");
    const std::string blocked = files.file("state-is-a-file");
    writeBytes(blocked, "not a folder");
    struct Case {
        const char* name;
        RecoveryFolders folders;
        // Empty when the copy is kept; otherwise the text the notice must start with after its
        // fixed opening.
        std::string reason;  // empty: the copy is kept
    };
    const std::string fallback = files.file("fallback");
    const Case cases[] = {
        {"a file where the folder should be", RecoveryFolders(blocked, ""), "该路径不是文件夹"},
        {"no home at all", RecoveryFolders("", ""), "找不到用户的文件夹"},
        {"the fallback takes it", RecoveryFolders(blocked, fallback), ""},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        FakeWindow window;
        FakeKeys keys;
        Program program(window, window, keys, ProgramClock{}, each.folders);
        program.loadPath(path);
        program.notifyKey(program.state().keys.ids[4]);  // F5: unsaved marks
        const bool kept = each.reason.empty();
        // settleRecoveryCopy returns whether the set could be written; the second key press tries
        // again but must not add a second notice.
        EXPECT_EQ(program.settleRecoveryCopy(), kept);
        program.notifyKey(program.state().keys.ids[5]);
        EXPECT_EQ(program.settleRecoveryCopy(), kept);
        if (kept) {
            EXPECT_TRUE(window.notices.empty());
            program.run(CommandId::Close);
            EXPECT_TRUE(window.questions.empty());
            EXPECT_TRUE(window.closed);
            continue;
        }
        ASSERT_EQ(window.notices.size(), 1u);  // once
        EXPECT_EQ(window.notices[0].title, "恢复副本：");
        EXPECT_TRUE(window.notices[0].text.starts_with("未保存的标记无法保护：" + each.reason))
            << window.notices[0].text;
        // The notice names the usual folder when there is one.
        if (!each.folders.usual.empty()) {
            EXPECT_NE(window.notices[0].text.find(each.folders.usual), std::string::npos);
        }
        // The first Close is answered no and the window stays open; the second is answered yes.
        window.answers = {false, true};
        program.run(CommandId::Close);
        ASSERT_EQ(window.questions.size(), 1u);
        EXPECT_EQ(window.questions[0].text, "有未保存的标记，确定退出？");
        // The question's default button is No.
        EXPECT_FALSE(window.questions[0].yesIsDefault);
        EXPECT_FALSE(window.closed);
        program.run(CommandId::Close);
        EXPECT_TRUE(window.closed);
        // Once saved, Esc closes at once again.
        window.closed = false;
        window.savePaths.push_back(files.file("bestitem.ini"));
        program.run(CommandId::Save);
        program.run(CommandId::Close);
        // After the save, Close asks nothing, so the count of questions stays at two.
        EXPECT_EQ(window.questions.size(), 2u);
        EXPECT_TRUE(window.closed);
    }
    // The copy made in the fallback folder is offered at the next start.
    FakeWindow window;
    FakeKeys keys;
    window.answers = {true};
    // The same folders as the fallback case, so the set written in the fallback folder is offered.
    Program program(window, window, keys, ProgramClock{}, RecoveryFolders(blocked, fallback));
    program.offerRecovery();
    ASSERT_EQ(window.questions.size(), 1u);
    EXPECT_EQ(marksOf(program.table()), "0111 0111");
}

// The restored rows keep the records they were loaded from: rules, find and
// the name's tip read their fields as after the load.
TEST_F(ProgramRecoveryTest, RestoredRowsKeepTheirExportFields) {
    markAndQuit(exportFile("1;A;10;x\r\n2;B;20;y\r\n3;C;30;z"), 3, {0});  // F4
    FakeWindow window;
    FakeKeys keys;
    window.answers = {true};
    auto program = start(window, keys);
    program->offerRecovery();
    ASSERT_EQ(program->table().rowCount(), 3u);
    // record gives the record text as it was loaded.
    EXPECT_EQ(program->table().record(1), "2;B;20;y");
    EXPECT_EQ(program->table().cell(2, 0), "3");
    EXPECT_EQ(program->findFields().size(), 5u);  // the name, $1 .. $4
    EXPECT_NE(program->nameTip(2).find("30"), std::string::npos) << program->nameTip(2);
    // Rows 1 and 2 have $3 of 20 and 30, over 15, while row 0's is 10, so two items meet the rule.
    const std::string report = applyRules(*program, window, "贵重 $3>15\n");
    EXPECT_NE(report.find("共有 2 个物品符合规则"), std::string::npos) << report;
    // The rule marks rows 1 and 2; row 0 keeps its F4 mark.
    EXPECT_EQ(marksOf(program->table()), "0001 0111 0111");
}

// Rows without export fields (an import into an empty list): a rule or a find
// by a field says why nothing is met rather than just 0.
TEST_F(ProgramRecoveryTest, RulesAndFindSayWhenRowsHaveNoFields) {
    const std::string marks = files.file("bestitem.ini");
    // The rows come from an import, not an export, so they have no records.
    writeBytes(marks, "Version=20191122\r\nA=0,0,0,1\r\nB=0,0,0,0\r\n");
    FakeWindow window;
    FakeKeys keys;
    auto program = start(window, keys);
    program->importPath(marks);
    ASSERT_EQ(program->table().rowCount(), 2u);
    const std::string report = applyRules(*program, window, "贵重 $3>15\n");
    EXPECT_NE(report.find("列表中的物品没有导出文件的字段"), std::string::npos) << report;
    // A find by $3 says the rows have no fields; a find by $2 reads the name and gives the plain
    // not-found text.
    EXPECT_EQ(program->findNext(Program::FindRequest{3, FieldOperator::Equal, "1"}, std::nullopt),
              texts::kNotFoundNoFieldsText);
    EXPECT_EQ(program->findNext(Program::FindRequest{2, FieldOperator::Equal, "Z"}, std::nullopt),
              texts::kNotFoundText);
}

TEST_F(ProgramRecoveryTest, ACopyThatCannotBeReadIsToldInOneLineAndSetAside) {
    // A file with a copy's name but not a copy's content.
    writeBytes(state.file("recovery-999999-0123456789abcdef.copy"), "not a copy at all");
    FakeWindow window;
    FakeKeys keys;
    auto program = start(window, keys);
    program->offerRecovery();
    // Nothing is asked; one notice on a single line is shown, and the file is renamed with ".bad"
    // added.
    EXPECT_TRUE(window.questions.empty());
    ASSERT_EQ(window.notices.size(), 1u);
    EXPECT_EQ(window.notices[0].title, "恢复副本：");
    EXPECT_EQ(window.notices[0].text.find("\r\n"), std::string::npos);
    EXPECT_TRUE(window.notices[0].text.starts_with("恢复副本无法读取")) << window.notices[0].text;
    EXPECT_TRUE(std::filesystem::exists(state.file("recovery-999999-0123456789abcdef.copy.bad")));
}

}  // namespace
}  // namespace bestitem::testing
