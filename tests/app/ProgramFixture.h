#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Program.h"
#include "tests/ScriptedDialogs.h"
#include "tests/TempDir.h"

namespace bestitem::testing {

// The window as a script: dialog answers given in advance, everything the
// program tells it recorded.
class FakeWindow : public ScriptedDialogs, public ProgramView {
public:
    std::string shownPath;
    std::vector<std::pair<std::size_t, std::size_t>> appended;
    std::vector<std::pair<std::size_t, std::size_t>> changed;
    std::map<int, int> columnWidths;
    LargeVector<std::size_t> selection;
    std::string caption;
    int keyStatusChanges = 0;
    int findWindowsShown = 0;
    int rulesWindowsShown = 0;
    bool closed = false;
    std::vector<BusyReport> busyReports;
    int busyEnded = 0;

    // Run while busy; its answer is showBusy's.
    std::function<bool(const BusyReport&)> whileBusy;

    void showPath(const std::string& path) override { shownPath = path; }
    void rowsAppended(std::size_t first, std::size_t count) override {
        appended.emplace_back(first, count);
    }
    void marksChanged(std::size_t first, std::size_t last) override {
        changed.emplace_back(first, last);
    }
    void setColumnWidth(int column, int width) override { columnWidths[column] = width; }
    // The table rows selected at each change of the list's columns or order.
    std::vector<LargeVector<std::size_t>> listChanges;
    void listChanged(std::span<const std::size_t> rows) override {
        listChanges.emplace_back(rows.begin(), rows.end());
    }
    LargeVector<std::size_t> selectedRows() override { return selection; }
    void selectRows(std::span<const std::size_t> rows) override {
        selection.assign(rows.begin(), rows.end());
    }
    void showCaption(const std::string& text) override { caption = text; }
    void keyStatusChanged() override { ++keyStatusChanges; }
    void showFindWindow() override { ++findWindowsShown; }
    void showRulesWindow() override { ++rulesWindowsShown; }
    void closeWindow() override { closed = true; }
    bool showBusy(const BusyReport& report) override {
        busyReports.push_back(report);
        return whileBusy ? whileBusy(report) : true;
    }
    void endBusy() override { ++busyEnded; }

    // Work the program asks to run soon: at once, or held, never to run.
    bool holdSoonWork = false;
    std::vector<std::function<void()>> heldWork;
    void runSoon(std::function<void()> work) override {
        if (holdSoonWork) {
            heldWork.push_back(std::move(work));
        } else {
            work();
        }
    }
};

// "0111" for a row marked Valuable.
inline std::string marksOf(const ItemTable& table, std::size_t row) {
    std::string flags;
    for (int k = 0; k < 4; ++k) {
        flags += (table.markBits(row) >> k) & 1 ? '1' : '0';
    }
    return flags;
}

// Every row's marks, a space between rows: "0000 0111".
inline std::string marksOf(const ItemTable& table) {
    std::string flags;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        flags += row > 0 ? " " : "";
        flags += marksOf(table, row);
    }
    return flags;
}

// Keys bound by identifier; chosen virtual keys are refused. While another
// instance is in front, keys go to it.
class FakeKeys : public KeyGrabber {
public:
    std::vector<int> refusedVirtualKeys;
    std::vector<std::pair<HotKeyId, int>> grabs;
    bool otherInstanceInFront = false;
    std::vector<int> passedKeys;

    bool passToInstanceInFront(int key) override {
        if (otherInstanceInFront) {
            passedKeys.push_back(key);
        }
        return otherInstanceInFront;
    }

    bool grab(HotKeyId id, int virtualKey) override {
        for (int refused : refusedVirtualKeys) {
            if (refused == virtualKey) {
                return false;
            }
        }
        grabs.emplace_back(id, virtualKey);
        return true;
    }
};

// A program on a fake window, with the date fixed at 22 November 2019 and a
// clock that the test moves.
class ProgramTest : public ::testing::Test {
protected:
    ProgramTest()
        : program(window, window, keys,
                  ProgramClock{[] {
                                   return LocalDate{2019, 11, 22};
                               },
                               [this] {
                                   const double seen = clock;
                                   clock += clockStep;
                                   return seen;
                               }}) {}

    // Loads an export holding `bytes` through the load command.
    void load(const std::string& bytes) {
        const std::string path = dir.file("export" + std::to_string(++files) + ".txt");
        writeBytes(path, bytes);
        window.exportPaths.push_back(path);
        program.run(CommandId::Load);
    }

    // Imports a best-item file holding `bytes` through the import command.
    void import(const std::string& bytes) {
        const std::string path = dir.file("import" + std::to_string(++files) + ".ini");
        writeBytes(path, bytes);
        window.openPaths.push_back(path);
        program.run(CommandId::Import);
    }

    // Saves through the save command to a file of the test's folder; its bytes.
    std::string save(const std::string& name = "bestitem.ini") {
        window.savePaths.push_back(dir.file(name));
        program.run(CommandId::Save);
        return readBytes(dir.file(name));
    }

    // The label of a command's entry in the list's menu.
    std::string menuLabel(CommandId command) const {
        for (const MenuEntry& entry : program.listMenu()) {
            if (!entry.isSeparator() && entry.command == command) {
                return entry.label;
            }
        }
        return {};
    }

    HotKeyId idOfKey(int k) const { return program.state().keys.ids[static_cast<std::size_t>(k)]; }
    void pressKey(int k) { program.notifyKey(idOfKey(k)); }
    void select(std::initializer_list<std::size_t> rows) { window.selection.assign(rows); }

    std::string marks(std::size_t row) const { return marksOf(program.table(), row); }
    std::string allMarks() const { return marksOf(program.table()); }

    TempDir dir;
    int files = 0;
    double clock = 0;
    double clockStep = 0;  // every look at the clock moves it on by this
    FakeWindow window;
    FakeKeys keys;
    Program program;
};

}  // namespace bestitem::testing
