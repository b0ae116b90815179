/*
 * Runs the main Win32 window. The window procedure routes messages to the MainWindow whose pointer
 * came in as the create parameter, and the hidden labels and group boxes are subclassed onto the
 * same object. The constructor creates the window at the system DPI, moves it if its monitor's DPI
 * differs, then creates the font and the controls. show applies the remembered size once settings
 * are known. A hot key travels as WM_HOTKEY, is sent on to the KeyLabel control, then reaches
 * Program::notifyKey. The ProgramView and KeyGrabber overrides forward to the list view, the side
 * windows and Win32 calls.
 */
#include "win32/MainWindow.h"

#include <commctrl.h>

#include <algorithm>

#include "app/EventLog.h"
#include "formats/win32/WideText.h"
#include "win32/CommandKeys.h"
#include "win32/Dpi.h"
#include "win32/DroppedFiles.h"
#include "win32/InstanceKeys.h"
#include "win32/Labels.h"
#include "win32/Look.h"
#include "win32/WindowPlace.h"

namespace bestitem::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"BestItemToolMainWindow";
// 标签1 gets the function keys as this message: the identifier and a second value 0.
constexpr UINT kKeyNotification = WM_APP + 1;

}  // namespace

// program_ gets this object through its private bases as its view and key grabber. sideWindows_ is
// declared after program_, so program_ is already built when sideWindows_ receives it.
MainWindow::MainWindow(HINSTANCE instance, ProgramDialogs& dialogs, ProgramClock clock,
                       RecoveryFolders recoveryFolders)
    : instance_(instance),
      program_(static_cast<ProgramView&>(*this), dialogs, static_cast<KeyGrabber&>(*this),
               std::move(clock), std::move(recoveryFolders)),
      sideWindows_(program_, dialogs) {
    // The class must be registered before CreateWindowExW names it below.
    registerMainWindowClass(instance, kWindowClass, &MainWindow::windowProcedure);

    // The size for the system's DPI, centred on the primary screen where it
    // fits its work area; then that of the monitor the window is on.
    dpi_ = systemDpi();
    const layout::Rect place = openingPlace();
    window_ = ::CreateWindowExW(0, kWindowClass, widen(program_.caption()).c_str(),
                                kMainWindowStyle, place.left, place.top, place.width, place.height,
                                nullptr, nullptr, instance, this);
    // The window may open on a monitor whose DPI differs from the system's; if so, the opening
    // place is computed again for that DPI.
    if (const int dpi = dpiOf(window_); dpi != dpi_) {
        dpi_ = dpi;
        moveWindowTo(window_, openingPlace());
    }
    // The font is made only once the final DPI is known, because the controls take it when they
    // are created.
    font_ = createInterfaceFont(dpi_);
    controls_.create(window_, instance_, font_, dpi_, program_, &MainWindow::childProcedure,
                     reinterpret_cast<DWORD_PTR>(this));
    ::DragAcceptFiles(window_, TRUE);
}

// The window may already be gone after WM_CLOSE, hence the IsWindow check. The font is deleted
// last, once no control can still draw with it.
MainWindow::~MainWindow() {
    busy_.end();
    sideWindows_.close();
    if (::IsWindow(window_)) {
        ::DestroyWindow(window_);
    }
    ::DeleteObject(font_);
}

layout::Rect MainWindow::openingPlace() const {
    return mainOpeningPlace(window_, dpi_, program_.rememberedWindowSize());
}

void MainWindow::show(int how) {
    // The settings are known now: the size the user left the window at.
    moveWindowTo(window_, openingPlace());
    list().makeColumns();  // with the widths the user left them at
    const std::optional<Program::WindowSize> remembered = program_.rememberedWindowSize();
    // Only the plain show modes become maximised, so a caller's minimised or hidden start is kept.
    if (remembered && remembered->maximised &&
        (how == SW_SHOWNORMAL || how == SW_SHOW || how == SW_SHOWDEFAULT)) {
        how = SW_SHOWMAXIMIZED;
    }
    ::ShowWindow(window_, how);
    // The controls too, now: the whole window shows at once.
    ::RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    logEvent("window painted");
    ::SetForegroundWindow(window_);
    ::SetFocus(controls_.at(layout::ControlId::LoadButton));
    controls_.logPlaces();
}

// The window is on a monitor of another DPI now, or of another height: the
// controls at their places for it, with a font of its size.
void MainWindow::applyDpi(int dpi) {
    // The old font is deleted only after applyDpi has given every control the new one.
    dpi_ = dpi;
    HFONT old = font_;
    font_ = createInterfaceFont(dpi_);
    controls_.applyDpi(font_, dpi_);
    sideWindows_.forgetFind();
    ::DeleteObject(old);
    controls_.logPlaces();
}

bool MainWindow::takeKey(MSG& message) {
    return accelerators_.takeKeyOfWindows(message, window_, sideWindows_.findHandle(),
                                          sideWindows_.rulesHandle());
}

void MainWindow::showRulesWindow() {
    sideWindows_.showRules(window_, font_, dpi_, list(), keptRulesPath_);
}

void MainWindow::showFindWindow() {
    // Keeping the list as the focused control makes later activation of the main window restore
    // the focus to the list.
    sideWindows_.showFind(window_, font_, dpi_, list(), [this] {
        keptFocus_.keep(window_, list().handle());
        ::SetActiveWindow(window_);
        ::SetFocus(list().handle());
    });
}

void MainWindow::closeWindow() {
    ::PostMessageW(window_, WM_CLOSE, 0, 0);
}

HMENU MainWindow::makeListMenu() {
    return makeCommandMenu(program_.listMenu());
}

LRESULT CALLBACK MainWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    // WM_NCCREATE is the first message that carries lpCreateParams, and window_ is set here so
    // that handlers running inside CreateWindowExW can use it. WM_GETMINMAXINFO comes earlier,
    // finds no user data, and goes to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        static_cast<MainWindow*>(create->lpCreateParams)->window_ = window;
    }
    auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    return self != nullptr ? self->onMessage(message, wParam, lParam)
                           : ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::childProcedure(HWND child, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR, DWORD_PTR self) {
    return reinterpret_cast<MainWindow*>(self)->onChildMessage(child, message, wParam, lParam);
}

// The KeyLabel control is checked first: it only turns kKeyNotification into notifyKey. Every
// other subclassed child is treated as a group box.
LRESULT MainWindow::onChildMessage(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
    if (child == controls_.find(layout::ControlId::KeyLabel)) {
        if (message == kKeyNotification) {
            program_.notifyKey(static_cast<HotKeyId>(wParam));
            return 0;
        }
        return ::DefSubclassProc(child, message, wParam, lParam);
    }
    switch (message) {
        case WM_PAINT:
            // Assumes the child is in layouts_, which create guarantees for every window it
            // subclasses.
            paintGroupBox(child, *controls_.layoutOf(child), font_, dpi_);
            return 0;
        // Returning 1 reports the background as erased, leaving paintGroupBox to draw the whole
        // box without a separate erase.
        case WM_ERASEBKGND:
            return 1;
        case WM_DRAWITEM:
        case WM_CTLCOLORSTATIC:
            // The labels inside a group box are drawn by the main window.
            return onMessage(message, wParam, lParam);
        default:
            return ::DefSubclassProc(child, message, wParam, lParam);
    }
}

// Tip requests come first, then column clicks, which sort. Anything else goes to the list view.
bool MainWindow::onNotify(NMHDR& header, LRESULT& result) {
    if (controls_.answerTip(header, program_)) {
        return true;
    }
    ItemListView* list = controls_.list();
    if (list && header.hwndFrom == list->handle() && header.code == LVN_COLUMNCLICK) {
        program_.sortByColumn(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
        return true;
    }
    return list && list->onNotify(header, result);
}

void MainWindow::onContextMenu(LPARAM where) {
    // A right-click on the header opens the field-column chooser instead of the list menu.
    if (list().onHeader(where)) {
        logEvent("header menu");
        program_.run(CommandId::ChooseFieldColumns);
        return;
    }
    logEvent("menu");
    // Reset so that the first WM_ENTERIDLE of this menu logs "menu open" exactly once.
    menuOpenTold_ = false;
    showCommandMenu(program_.listMenu(), list().menuPlace(where), window_);
}

bool MainWindow::onActivate(WPARAM how) {
    if (LOWORD(how) == WA_INACTIVE) {
        keptFocus_.keep(window_);
        return false;
    }
    // Runs on every activation, even while the window is minimised.
    program_.retryRefusedKeys();  // a key another program held may be free now
    if (HIWORD(how) != 0) {
        return false;  // minimised
    }
    // Returning true keeps DefWindowProcW from moving the focus to the frame; if there is no kept
    // control, LoadButton gets the focus.
    keptFocus_.restore(controls_.find(layout::ControlId::LoadButton));
    return true;
}

LRESULT MainWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // This message id is not a constant, so it cannot be a case label and is tested before the
    // switch.
    if (message == passedKeyMessage()) {
        program_.takePassedKey(static_cast<int>(wParam));
        return 0;
    }
    switch (message) {
        case WM_COMMAND:
            // A menu or accelerator command goes first to the rules window, if it takes the
            // command. cameFromKeys separates a keyboard shortcut from a menu choice.
            if (const std::optional<CommandId> command = commandOfItem(wParam, lParam)) {
                if (sideWindows_.runInRules(*command)) {
                    return 0;
                }
                if (cameFromKeys(wParam)) {
                    program_.runShortcut(*command);
                } else {
                    program_.run(*command);
                }
                return 0;
            }
            // Buttons carry their command in their layout entry, not in the control id.
            if (HIWORD(wParam) == BN_CLICKED) {
                const auto* control = controls_.layoutOf(reinterpret_cast<HWND>(lParam));
                if (control != nullptr && control->command) {
                    program_.run(*control->command);
                    return 0;
                }
            }
            break;
        case WM_NOTIFY:
            if (LRESULT result = 0; onNotify(*reinterpret_cast<NMHDR*>(lParam), result)) {
                return result;
            }
            break;
        case WM_CONTEXTMENU:
            if (controls_.list() && reinterpret_cast<HWND>(wParam) == list().handle()) {
                onContextMenu(lParam);
                return 0;
            }
            break;
        case WM_SIZE:
            // Minimising leaves the client area empty, and placing the controls in it would
            // squeeze every one of them.
            if (wParam != SIZE_MINIMIZED) {
                controls_.place(dpi_);
            }
            break;
        case WM_GETMINMAXINFO:
            limitTrackSize(window_, dpi_, *reinterpret_cast<MINMAXINFO*>(lParam));
            return 0;
        case WM_DROPFILES:
            program_.dropFiles(takeDroppedPaths(reinterpret_cast<HDROP>(wParam)));
            return 0;
        case WM_ACTIVATE:
            if (onActivate(wParam)) {
                return 0;  // the kept control has the focus, not the frame
            }
            break;
        case WM_DRAWITEM:
            controls_.drawLabel(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), font_, program_);
            return TRUE;
        case WM_CTLCOLORSTATIC:
            if (reinterpret_cast<HWND>(lParam) == controls_.find(layout::ControlId::PathBox)) {
                return reinterpret_cast<LRESULT>(colourPathBox(reinterpret_cast<HDC>(wParam)));
            }
            break;
        case WM_HOTKEY: {
            const auto id = static_cast<HotKeyId>(wParam);
            // Only ids that grab has registered are passed on. For example, grab(5) and then
            // grab(3) leave highestKeyId_ at 5, so ids from kFirstHotKeyId up to 5 pass.
            if (id >= kFirstHotKeyId && id <= highestKeyId_) {
                ::SendMessageW(controls_.find(layout::ControlId::KeyLabel), kKeyNotification,
                               wParam, 0);
            }
            break;
        }
        case WM_DPICHANGED: {
            // The high word of wParam is the new Y DPI. lParam holds the rectangle the system
            // suggests, which placeForNewDpi adjusts before the move.
            dpi_ = HIWORD(wParam);  // the least size and the places follow it at once
            const RECT place =
                placeForNewDpi(window_, *reinterpret_cast<const RECT*>(lParam), dpi_);
            ::SetWindowPos(window_, nullptr, place.left, place.top, place.right - place.left,
                           place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
            // applyDpi sets the same DPI again, then rebuilds the font and the controls for it.
            applyDpi(dpi_);
            return 0;
        }
        case WM_ENTERIDLE:
            // MSGF_MENU means the menu loop is idle, that is, the menu is open and waiting for
            // input.
            if (wParam == MSGF_MENU && !menuOpenTold_) {
                menuOpenTold_ = true;  // once the menu takes keys
                logEvent("menu open");
            }
            break;
        case WM_SETCURSOR:
            if (busy_.setCursor()) {
                return TRUE;
            }
            break;
        case WM_TIMER:
            if (soonWork_.onTimer(window_, wParam)) {
                return 0;
            }
            break;
        case WM_CLOSE:
            busy_.stopForClosing();  // a running load stops; closing is never refused
            // The size and settings are saved only when sizeLeftAt yields a size; the window is
            // destroyed either way.
            if (const std::optional<Program::WindowSize> size = sizeLeftAt(window_, dpi_)) {
                program_.windowResized(*size);
                program_.saveSettings();
            }
            ::DestroyWindow(window_);
            return 0;
        // Ends the message loop, since this is the program's only window.
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    // Every message not answered above, including those that break out of the switch, gets the
    // default handling.
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

void MainWindow::runSoon(std::function<void()> work) {
    // The work is queued against the window, and soonWork_.onTimer runs it from WM_TIMER.
    soonWork_.add(window_, std::move(work));
}

void MainWindow::selectRows(std::span<const std::size_t> rows) {
    list().selectRows(rows);
    // The selection shows only while the list has the focus; the find window
    // keeps its own, so that Enter finds the next one.
    if (!rows.empty() && ::GetActiveWindow() == window_) {
        ::SetFocus(list().handle());
    }
}

// The row count is not needed: the list selects all of its own rows.
void MainWindow::selectAllRows(std::size_t) {
    list().selectAll();
}

void MainWindow::showCaption(const std::string& caption) {
    ::SetWindowTextW(window_, widen(caption).c_str());
}

// Invalidating the labels makes them send WM_DRAWITEM again, and drawLabel then reads the new key
// help.
void MainWindow::keyStatusChanged() {
    for (layout::ControlId help :
         {layout::ControlId::SelectedKeysHelp, layout::ControlId::AllKeysHelp}) {
        ::InvalidateRect(controls_.at(help), nullptr, TRUE);
    }
}

void MainWindow::showPath(const std::string& path) {
    ::SetWindowTextW(controls_.at(layout::ControlId::PathBox), widen(path).c_str());
}

void MainWindow::rowsAppended(std::size_t first, std::size_t count) {
    list().rowsAppended(first, count);
    sideWindows_.rowsAppended();
    RECT row{};
    // Row 0's rectangle is mapped from list to main-client coordinates and logged as left, top and
    // height.
    if (eventLogIsOn() && ListView_GetItemRect(list().handle(), 0, &row, LVIR_BOUNDS)) {
        // Where the rows are, for the end-to-end tests' clicks.
        ::MapWindowPoints(list().handle(), window_, reinterpret_cast<POINT*>(&row), 2);
        logEvent("list rows " + std::to_string(row.left) + " " + std::to_string(row.top) + " " +
                 std::to_string(row.bottom - row.top));
    }
}

void MainWindow::marksChanged(std::size_t first, std::size_t last) {
    list().marksChanged(first, last);
}

void MainWindow::setColumnWidth(int column, int width) {
    list().setColumnWidth(column, width);
}

void MainWindow::listChanged(std::span<const std::size_t> selectedRows) {
    list().listChanged(selectedRows);
}

LargeVector<std::size_t> MainWindow::selectedRows() {
    return list().selectedRows();
}

bool MainWindow::showBusy(const BusyReport& report) {
    // Drop acceptance is updated only when a busy period starts, not on each progress report;
    // endBusy sets it again from the program.
    if (!busy_.busy()) {
        ::DragAcceptFiles(window_, program_.acceptsDrops());
    }
    return busy_.show(report, instance_, window_, font_);
}

void MainWindow::endBusy() {
    ::DragAcceptFiles(window_, program_.acceptsDrops());
    busy_.end();
}

bool MainWindow::grab(HotKeyId id, int virtualKey) {
    // highestKeyId_ is raised even when RegisterHotKey fails. The modifier flags are 0, so the
    // plain key with no Ctrl or Alt is taken.
    highestKeyId_ = std::max(highestKeyId_, id);
    return ::RegisterHotKey(window_, id, 0, static_cast<UINT>(virtualKey)) != 0;
}

bool MainWindow::passToInstanceInFront(int key) {
    return win32::passToInstanceInFront(window_, key);
}

}  // namespace bestitem::win32
