#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <map>
#include <memory>
#include <string>

#include "app/Program.h"
#include "app/ProgramWindow.h"
#include "win32/FindItemsWindow.h"
#include "win32/ItemListView.h"

namespace bestitem::win32 {

// The program's only window on Win32, an adapter of Program: the controls of
// the program's control table at their places, the virtual list over the
// program's table, RegisterHotKey for F1-F9, and the shell's dialogs.
class MainWindow : private ProgramWindow, private KeyGrabber {
public:
    explicit MainWindow(HINSTANCE instance);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND handle() const { return window_; }
    Program& program() { return program_; }
    ItemListView& list() { return *list_; }
    void show(int how);

    // Keys the window takes before the dialog manager sees them: Esc closes,
    // Enter does nothing, the Ctrl shortcuts, and F1-F9 that the desktop refused.
    // True when the message was taken.
    bool takeKey(const MSG& message);
    // The find window's keys, while it shows.
    bool takeFindWindowMessage(MSG& message);

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    static LRESULT CALLBACK childProcedure(HWND child, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR id, DWORD_PTR self);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onChildMessage(HWND child, UINT message, WPARAM wParam, LPARAM lParam);
    void createControls();
    void paintGroupBox(HWND box);
    void drawLabel(const DRAWITEMSTRUCT& item);
    void showListMenu(LPARAM where);
    void showFindWindow();
    void takeDroppedFiles(HDROP drop);
    std::string refusedKeysTip(HWND label) const;

    // ProgramWindow
    std::string chooseExportPath() override;
    std::optional<std::string> chooseSavePath(const texts::SaveDialogSettings& settings) override;
    std::string chooseImportPath(const texts::OpenDialogSettings& settings) override;
    void showNotice(const texts::Notice& notice) override;
    void showPath(const std::string& path) override;
    void selectRows(std::span<const std::size_t> rows) override;
    void showCaption(const std::string& caption) override;
    void keyStatusChanged() override;
    void rowsAppended(std::size_t first, std::size_t count) override;
    void marksChanged(std::size_t first, std::size_t last) override;
    void setColumnWidth(int column, int width) override;
    LargeVector<std::size_t> selectedRows() override;
    bool showBusy(const BusyReport& report) override;
    void endBusy() override;

    // KeyGrabber
    bool grab(HotKeyId id, int virtualKey) override;

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    HBRUSH white_ = nullptr;
    std::unique_ptr<ItemListView> list_;
    std::map<HWND, const texts::ControlSpec*> layouts_;
    HWND pathBox_ = nullptr;
    HWND keyLabel_ = nullptr;
    HWND loadButton_ = nullptr;
    HWND saveButton_ = nullptr;
    HWND tooltips_ = nullptr;
    std::wstring tipText_;
    std::unique_ptr<FindItemsWindow> findWindow_;
    HotKeyId highestKeyId_ = 0;
    HWND progressWindow_ = nullptr;
    HWND progressText_ = nullptr;
    HWND progressBar_ = nullptr;
    bool busyCursor_ = false;
    bool closing_ = false;
    Program program_;
};

}  // namespace bestitem::win32
