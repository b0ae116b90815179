#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "app/Program.h"
#include "win32/FindItemsWindow.h"
#include "win32/ItemListView.h"
#include "win32/RulesWindow.h"

namespace bestitem::win32 {

// The find and rules windows beside the main window, each made on first use
// with the main window's font and DPI. They start from the list's current
// row; while one is open the list shows its selection without the focus.
class SideWindows {
public:
    SideWindows(Program& program, ProgramDialogs& dialogs) : program_(program), dialogs_(dialogs) {}

    FindItemsWindow* find() const { return find_.get(); }
    RulesWindow* rules() const { return rules_.get(); }
    HWND findHandle() const { return find_ ? find_->handle() : nullptr; }
    HWND rulesHandle() const { return rules_ ? rules_->handle() : nullptr; }

    // Once the find window closes, the list has the focus: `closed` gives it.
    void showFind(HWND main, HFONT font, int dpi, ItemListView& list, std::function<void()> closed);
    // The rules text is kept at `keptPath` between runs (empty: nowhere).
    void showRules(HWND main, HFONT font, int dpi, ItemListView& list, const std::string& keptPath);
    // The find window is made again, at the DPI then, when next asked for.
    void forgetFind() { find_.reset(); }
    // Their own keys; true when the message was taken.
    bool takeMessage(MSG& message);
    // A command of the rules window's own; true when it ran there.
    bool runInRules(CommandId command) { return rules_ && rules_->run(command); }
    // Rows came: the rules window's counts follow the list.
    void rowsAppended();
    void close();

private:
    Program& program_;
    ProgramDialogs& dialogs_;
    std::unique_ptr<FindItemsWindow> find_;
    std::unique_ptr<RulesWindow> rules_;
};

}  // namespace bestitem::win32
