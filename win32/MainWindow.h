#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/FrontEnd.h"
#include "app/Program.h"
#include "win32/CommandKeys.h"
#include "win32/ItemListView.h"
#include "win32/KeptFocus.h"
#include "win32/LayoutControls.h"
#include "win32/ProgressWindow.h"
#include "win32/SideWindows.h"
#include "win32/SoonWork.h"

namespace bestitem::win32 {

// The program's only window on Win32, a renderer of Program: the controls of
// the program's layout at their places, the virtual list over the program's
// table, RegisterHotKey for F1-F9; the dialogs are the caller's (tests script
// them).
class MainWindow : private ProgramView, private KeyGrabber {
public:
    // `recoveryFolder`: where unsaved marks are kept between runs; empty: nowhere.
    MainWindow(HINSTANCE instance, ProgramDialogs& dialogs, ProgramClock clock = {},
               RecoveryFolders recoveryFolders = {});
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND handle() const { return window_; }
    HFONT font() const { return font_; }
    int dpi() const { return dpi_; }
    Program& program() { return program_; }
    ItemListView& list() { return *controls_.list(); }
    HWND control(layout::ControlId id) const { return controls_.at(id); }
    // The find window, while it exists.
    FindItemsWindow* findWindow() { return sideWindows_.find(); }
    // The rules window, once asked for; its text is kept at `path` between
    // runs (empty: nowhere).
    RulesWindow* rulesWindow() { return sideWindows_.rules(); }
    void keepRulesTextAt(std::string path) { keptRulesPath_ = std::move(path); }
    void show(int how);

    // The command keys of the main, find and rules windows, as the command
    // table says, before the dialog manager sees them; and Enter in the main
    // window, which has no default button. True when the message was taken.
    bool takeKey(MSG& message);
    // The find and rules windows' own keys, while they show.
    bool takeSideWindowMessage(MSG& message) { return sideWindows_.takeMessage(message); }
    // The list's context menu as it would show now; menu item ids are commandItem's.
    HMENU makeListMenu();

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    static LRESULT CALLBACK childProcedure(HWND child, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR id, DWORD_PTR self);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onChildMessage(HWND child, UINT message, WPARAM wParam, LPARAM lParam);
    bool onNotify(NMHDR& header, LRESULT& result);
    void onContextMenu(LPARAM where);
    // True when the window gave the focus to its control.
    bool onActivate(WPARAM how);
    void applyDpi(int dpi);
    layout::Rect openingPlace() const;

    // ProgramView
    void showPath(const std::string& path) override;
    void selectRows(std::span<const std::size_t> rows) override;
    void selectAllRows(std::size_t rowCount) override;
    void showCaption(const std::string& caption) override;
    void keyStatusChanged() override;
    void rowsAppended(std::size_t first, std::size_t count) override;
    void marksChanged(std::size_t first, std::size_t last) override;
    void setColumnWidth(int column, int width) override;
    void listChanged(std::span<const std::size_t> selectedRows) override;
    LargeVector<std::size_t> selectedRows() override;
    void showFindWindow() override;
    void showRulesWindow() override;
    void closeWindow() override;
    bool showBusy(const BusyReport& report) override;
    void endBusy() override;
    void runSoon(std::function<void()> work) override;

    // KeyGrabber
    bool grab(HotKeyId id, int virtualKey) override;
    bool passToInstanceInFront(int key) override;

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    int dpi_ = 96;
    LayoutControls controls_;
    CommandAccelerators accelerators_;
    KeptFocus keptFocus_;
    std::string keptRulesPath_;
    HotKeyId highestKeyId_ = 0;
    BusyIndicator busy_;
    bool menuOpenTold_ = false;
    SoonWork soonWork_;
    Program program_;
    SideWindows sideWindows_;  // after the program, which it uses
};

}  // namespace bestitem::win32
