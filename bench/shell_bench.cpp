// The list with a million rows on the offscreen platform: appending to a shown
// list, a level on all rows, a key press on a million selected rows and a jump
// to the last row. Best of a few runs each.
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "shell/Dialogs.h"
#include "shell/GlobalKeys.h"
#include "shell/ItemList.h"
#include "shell/ItemTableModel.h"
#include "shell/MainWindow.h"
#include "shell/ProgramLook.h"

using namespace bestitem;

namespace {

constexpr std::size_t kRows = 1'000'000;
constexpr int kRuns = 3;

class NoDialogs : public Dialogs {
public:
    std::string chooseExportPath(QWidget*) override { return {}; }
    std::optional<std::string> chooseSavePath(QWidget*, const texts::SaveDialogSettings&) override {
        return std::nullopt;
    }
    std::string chooseImportPath(QWidget*, const texts::OpenDialogSettings&) override { return {}; }
    void showNotice(QWidget*, const texts::Notice&) override {}
};

template <class Step>
double milliseconds(Step step) {
    QElapsedTimer timer;
    timer.start();
    step();
    QCoreApplication::processEvents();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    applyProgramLook(application);

    std::vector<std::string> storage(kRows);
    std::vector<std::string_view> names(kRows);
    std::string exportText;
    for (std::size_t i = 0; i < kRows; ++i) {
        storage[i] = "\xB3\xA4\xBD\xA3" + std::to_string(1000 + i % 9000).substr(0, 4);
        names[i] = storage[i];
        exportText += std::to_string(i + 1) + ";" + storage[i] + ";x\r\n";
    }
    const std::string exportPath =
        (std::filesystem::temp_directory_path() / "bestitem-shell-bench.txt").string();
    std::ofstream(exportPath, std::ios::binary)
        .write(exportText.data(), static_cast<long>(exportText.size()));

    double append = 1e9, levelAll = 1e9, keyOnSelected = 1e9, scrollToEnd = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        // The list alone: the rows are in the table, the model announces them.
        {
            ItemTable table;
            ItemTableModel model(table);
            QTableView list;
            list.setModel(&model);
            setUpItemList(list);
            list.resize(561, 347);
            list.show();
            QCoreApplication::processEvents();
            table.appendRows(names);
            append = std::min(append, milliseconds([&] { model.rowsAppended(0, kRows); }));
            levelAll = std::min(levelAll, milliseconds([&] {
                                    table.applyLevel(MarkLevel::Premium, MarkScope::All, {});
                                    model.marksChanged(0, kRows - 1);
                                }));
        }
        // The whole window: a key press dispatched through the program.
        NoDialogs dialogs;
        MainWindow window(dialogs);
        window.show();
        QCoreApplication::processEvents();
        window.program().loadPath(exportPath);
        window.list().selectAll();
        QCoreApplication::processEvents();
        const HotKeyId f2 = window.program().state().keys.ids[1];
        keyOnSelected =
            std::min(keyOnSelected, milliseconds([&] { window.program().notifyKey(f2); }));
        scrollToEnd = std::min(scrollToEnd, milliseconds([&] {
                                   window.list().scrollToBottom();
                                   window.list().viewport()->repaint();
                               }));
        if (window.program().table().markBits(kRows - 1) != markPattern(MarkLevel::Valuable)) {
            std::fprintf(stderr, "the key press did not mark the last row\n");
            return 1;
        }
    }
    std::filesystem::remove(exportPath);
    bench::printFigure("list_append_1m_rows", append, "ms", "<=", 150, "ms");
    bench::printFigure("list_level_all_1m_rows", levelAll, "ms", "<=", 16, "ms");
    bench::printFigure("list_key_on_1m_selected_rows", keyOnSelected, "ms", "<=", 50, "ms");
    bench::printFigure("list_scroll_to_last_row", scrollToEnd, "ms", "<=", 50, "ms");
    return 0;
}
