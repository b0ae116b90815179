#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Program.h"
#include "tests/TempDir.h"

namespace bestitem::testing {

// The window as a script: dialog answers given in advance, everything the
// program tells it recorded.
class FakeWindow : public ProgramWindow {
public:
    std::deque<std::string> exportPaths;
    std::deque<std::string> importPaths;
    std::deque<std::optional<std::string>> savePaths;
    std::vector<texts::SaveDialogSettings> saveSettingsSeen;
    std::vector<texts::Notice> notices;
    std::string shownPath;
    std::vector<std::pair<std::size_t, std::size_t>> appended;
    std::vector<std::pair<std::size_t, std::size_t>> changed;
    std::map<int, int> columnWidths;
    LargeVector<std::size_t> selection;
    std::string caption;
    int keyStatusChanges = 0;
    std::vector<BusyReport> busyReports;
    int busyEnded = 0;
    int exportChoosersShown = 0;

    // Run while the save dialog is open, while busy, and while a notice shows.
    std::function<void()> whileSaveDialogOpen;
    std::function<bool(const BusyReport&)> whileBusy;
    std::function<void(const texts::Notice&)> whileNoticeShown;

    std::string chooseExportPath() override {
        ++exportChoosersShown;
        if (exportPaths.empty()) {
            return {};
        }
        std::string path = exportPaths.front();
        exportPaths.pop_front();
        return path;
    }
    std::optional<std::string> chooseSavePath(const texts::SaveDialogSettings& settings) override {
        saveSettingsSeen.push_back(settings);
        if (whileSaveDialogOpen) {
            whileSaveDialogOpen();
        }
        if (savePaths.empty()) {
            return std::nullopt;
        }
        std::optional<std::string> path = savePaths.front();
        savePaths.pop_front();
        return path;
    }
    std::string chooseImportPath(const texts::OpenDialogSettings&) override {
        if (importPaths.empty()) {
            return {};
        }
        std::string path = importPaths.front();
        importPaths.pop_front();
        return path;
    }
    void showNotice(const texts::Notice& notice) override {
        notices.push_back(notice);
        if (whileNoticeShown) {
            whileNoticeShown(notice);
        }
    }
    void showPath(const std::string& path) override { shownPath = path; }
    void rowsAppended(std::size_t first, std::size_t count) override {
        appended.emplace_back(first, count);
    }
    void marksChanged(std::size_t first, std::size_t last) override {
        changed.emplace_back(first, last);
    }
    void setColumnWidth(int column, int width) override { columnWidths[column] = width; }
    LargeVector<std::size_t> selectedRows() override { return selection; }
    void selectRows(std::span<const std::size_t> rows) override {
        selection.assign(rows.begin(), rows.end());
    }
    void showCaption(const std::string& text) override { caption = text; }
    void keyStatusChanged() override { ++keyStatusChanges; }
    bool showBusy(const BusyReport& report) override {
        busyReports.push_back(report);
        return whileBusy ? whileBusy(report) : true;
    }
    void endBusy() override { ++busyEnded; }
};

// Keys bound by identifier; chosen virtual keys are refused.
class FakeKeys : public KeyGrabber {
public:
    std::vector<int> refusedVirtualKeys;
    std::vector<std::pair<HotKeyId, int>> grabs;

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
        : program(window, keys,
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
        program.runLoadCommand();
    }

    // Imports a best-item file holding `bytes` through the import command.
    void import(const std::string& bytes) {
        const std::string path = dir.file("import" + std::to_string(++files) + ".ini");
        writeBytes(path, bytes);
        window.importPaths.push_back(path);
        program.runImportCommand();
    }

    // Saves through the save command to a file of the test's folder; its bytes.
    std::string save(const std::string& name = "bestitem.ini") {
        window.savePaths.push_back(dir.file(name));
        program.runSaveCommand();
        return readBytes(dir.file(name));
    }

    HotKeyId idOfKey(int k) const { return program.state().keys.ids[static_cast<std::size_t>(k)]; }
    void pressKey(int k) { program.notifyKey(idOfKey(k)); }
    void select(std::initializer_list<std::size_t> rows) { window.selection.assign(rows); }

    // "0111" for a row marked Valuable.
    std::string marks(std::size_t row) const {
        std::string flags;
        for (int k = 0; k < 4; ++k) {
            flags += (program.table().markBits(row) >> k) & 1 ? '1' : '0';
        }
        return flags;
    }
    std::string allMarks() const {
        std::string flags;
        for (std::size_t row = 0; row < program.table().rowCount(); ++row) {
            if (row > 0) {
                flags += ' ';
            }
            flags += marks(row);
        }
        return flags;
    }

    TempDir dir;
    int files = 0;
    double clock = 0;
    double clockStep = 0;  // every look at the clock moves it on by this
    FakeWindow window;
    FakeKeys keys;
    Program program;
};

}  // namespace bestitem::testing
