// The Windows front end in-process, under Wine: the real window, sent the
// messages a user causes (clicks, hot keys, dropped files, keys), its dialogs
// answered by script; checked by what the list, the labels and the files show.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "app/CaptionLines.h"
#include "app/WindowLayout.h"
#include "formats/win32/WideText.h"
#include "tests/FrontEndCases.h"
#include "tests/LongReports.h"
#include "tests/ScriptedDialogs.h"
#include "tests/TempDir.h"
#include "win32/Dialogs.h"
#include "win32/Dpi.h"
#include "win32/InstanceKeys.h"
#include "win32/MainWindow.h"
#include "win32/Resources.h"

namespace bestitem::testing {
namespace {

// Dispatches every message already queued and returns as soon as the queue is empty, so that what
// a sent or posted message causes has happened before the checks. A timer not yet due is not
// waited for.
void pump() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// Builds a real main window that is given scripted dialogs and a clock fixed at one date. The
// window is shown and pumped before each test, so it is laid out when the test body starts.
class WindowTest : public ::testing::Test {
protected:
    WindowTest()
        : window(::GetModuleHandleW(nullptr), dialogs,
                 ProgramClock{[] {
                                  // The date is fixed, so the Version line of a saved file is the
                                  // same on every run. The second clock function is left empty
                                  // here.
                                  return LocalDate{2019, 11, 22};
                              },
                              {}}) {
        window.show(SW_SHOWNORMAL);
        pump();
    }

    HWND control(layout::ControlId id) { return window.control(id); }
    void click(layout::ControlId id) {
        ::SendMessageW(control(id), BM_CLICK, 0, 0);
        pump();
    }
    // Each load gets its own numbered file, queued as the scripted answer to the open dialog that
    // the Load button asks.
    void load(const std::string& bytes) {
        const std::string path = dir.file("export" + std::to_string(++files) + ".txt");
        writeBytes(path, bytes);
        dialogs.exportPaths.push_back(path);
        click(layout::ControlId::LoadButton);
    }
    // Holds Ctrl and Shift, or lets them go, as GetKeyState sees it.
    static void holdKeys(bool control, bool shift) {
        // Starts from the current keyboard state, so that only Ctrl and Shift change.
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        // The high bit, 0x80, is what GetKeyState reports as a key held down.
        keys[VK_CONTROL] = control ? 0x80 : 0;
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        ::SetKeyboardState(keys);
    }
    // A click on a row as the mouse gives it to the list.
    void clickRow(int row, bool control = false, bool shift = false, bool right = false) {
        HWND list = window.list().handle();
        RECT place{};
        ListView_GetItemRect(list, row, &place, LVIR_BOUNDS);
        // 60 pixels in from the row's left edge, at its vertical middle, so the click lands inside
        // the row.
        const LPARAM at = MAKELPARAM(place.left + 60, (place.top + place.bottom) / 2);
        const WPARAM buttons = (control ? MK_CONTROL : 0) | (shift ? MK_SHIFT : 0);
        holdKeys(control, shift);
        // A right click opens the list's menu, closed again from inside its loop.
        const UINT_PTR closer =
            right ? ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) { ::EndMenu(); })
                  : 0;
        // The button goes up first in the queue, for a list-view that waits for it.
        ::PostMessageW(list, right ? WM_RBUTTONUP : WM_LBUTTONUP, buttons, at);
        ::SendMessageW(list, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN,
                       buttons | (right ? MK_RBUTTON : MK_LBUTTON), at);
        pump();
        if (closer != 0) {
            ::KillTimer(nullptr, closer);
        }
        // Ctrl and Shift are let go, so later steps do not see them held.
        holdKeys(false, false);
    }
    // A key the list itself takes (arrows, Space).
    void listKey(int virtualKey, bool control = false, bool shift = false) {
        holdKeys(control, shift);
        ::SendMessageW(window.list().handle(), WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 0);
        pump();
        holdKeys(false, false);
    }
    void select(std::initializer_list<int> rows) {
        // The first row is clicked plainly to replace the selection; each later row is clicked
        // with Ctrl to add to it.
        bool first = true;
        for (int row : rows) {
            clickRow(row, !first);
            first = false;
        }
    }
    // A hot key as Windows delivers it to the window.
    void hotKey(int key) {
        // The key number indexes the program's hot key ids, with 0 as F1. The high word of lParam
        // names the key, so hotKey(1) arrives as F2.
        const HotKeyId id = window.program().state().keys.ids[static_cast<std::size_t>(key)];
        ::SendMessageW(window.handle(), WM_HOTKEY, static_cast<WPARAM>(id),
                       MAKELPARAM(0, VK_F1 + key));
        pump();
    }
    // A key press as the message loop gives it to the window; `held`: a
    // repeat of a key held down.
    bool press(HWND target, int virtualKey, bool control = false, bool shift = false,
               bool held = false) {
        holdKeys(control, shift);
        MSG message{};
        message.hwnd = target;
        message.message = WM_KEYDOWN;
        message.wParam = static_cast<WPARAM>(virtualKey);
        // Bit 30 of lParam is the key's previous state; when it is set, Windows marks an
        // auto-repeat.
        message.lParam = held ? LPARAM{1} << 30 : 0;
        // takeKey sees the message before dispatch, as the message loop would give it. Its answer
        // tells whether the window took the key, and the key is not dispatched either way.
        const bool taken = window.takeKey(message);
        holdKeys(false, false);
        pump();
        return taken;
    }
    // "1111" for a row the list shows premium.
    std::string shownMarks(int row) {
        std::string marks;
        // Columns 2 to 5 hold the four marks. For example, a row with "√" in columns 3 to 5 only
        // reads "0111".
        for (int column = 2; column < 6; ++column) {
            marks += cellText(row, column) == L"√" ? '1' : '0';
        }
        return marks;
    }
    std::wstring cellText(int row, int column) {
        // 64 characters are enough for any cell these tests read; longer text would be cut.
        wchar_t text[64] = {};
        ListView_GetItemText(window.list().handle(), row, column, text, 64);
        return text;
    }
    std::wstring windowText(HWND handle) {
        wchar_t text[512] = {};
        ::GetWindowTextW(handle, text, 512);
        return text;
    }

    TempDir dir;
    // Counts the loads, so each load writes its own file.
    int files = 0;
    ScriptedDialogs dialogs;
    // Declared after dialogs, which its constructor takes. dialogs is therefore built first and
    // destroyed after the window.
    win32::MainWindow window;
};

TEST_F(WindowTest, ClicksHotKeysAndTheSaveDialogWriteTheFile) {
    // Three rows: the first name is in non-ASCII bytes, and the last line has no CRLF.
    load("1;\xB3\xA4\xBD\xA3;x\r\n2;Shield;y\r\n3;Helm;z");
    EXPECT_EQ(ListView_GetItemCount(window.list().handle()), 3);
    EXPECT_EQ(cellText(0, 1), L"长剑");
    EXPECT_EQ(ListView_GetColumnWidth(window.list().handle(), 0), 50);
    EXPECT_NE(windowText(window.handle()).find(L"共 3 个物品"), std::wstring::npos);

    // Rows 0 and 2 are selected before F2, so only they change; row 1 stays unmarked.
    select({0, 2});
    hotKey(1);  // F2
    EXPECT_EQ(cellText(0, 3), L"√");
    EXPECT_EQ(cellText(1, 3), L"");
    // The title bar shows the unsaved marker once marks have changed.
    EXPECT_NE(windowText(window.handle()).find(L"（未保存）"), std::wstring::npos);

    // The scripted save dialog answers with this path.
    dialogs.savePaths.push_back(dir.file("bestitem.ini"));
    click(layout::ControlId::SaveButton);
    // A Version line, then name=four marks for each row in load order. F2 gave rows 0 and 2 the
    // last three marks. Lines are joined by CRLF with none after the last, and the name keeps its
    // original bytes.
    EXPECT_EQ(readBytes(dir.file("bestitem.ini")),
              "Version=20191122\r\n\xB3\xA4\xBD\xA3=0,1,1,1\r\nShield=0,0,0,0\r\nHelm=0,1,1,1");
    ASSERT_EQ(dialogs.notices.size(), 1u);
    EXPECT_EQ(dialogs.notices[0].title, "保存成功：");
}

// How wide a single line of text is drawn, in pixels of ink: the blank half of
// a full-width "：" at the end may be cut by its control, its ink not.
int inkWidth(HFONT font, const std::wstring& text) {
    // Draws the text black on white into an off-screen bitmap and returns one past the rightmost
    // column holding any non-white pixel.
    HDC screen = ::GetDC(nullptr);
    HDC canvas = ::CreateCompatibleDC(screen);
    HGDIOBJ oldFont = ::SelectObject(canvas, font);
    RECT measured{0, 0, 0, 0};
    ::DrawTextW(canvas, text.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // Four spare pixels each way keep ink that overhangs the measured box from being clipped.
    const int width = measured.right + 4;
    const int height = measured.bottom + 4;
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ oldBitmap = ::SelectObject(canvas, bitmap);
    RECT all{0, 0, width, height};
    ::FillRect(canvas, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SetTextColor(canvas, RGB(0, 0, 0));
    ::SetBkMode(canvas, TRANSPARENT);
    ::DrawTextW(canvas, text.c_str(), -1, &all, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    int ink = 0;
    // Every column is scanned, and ink is raised for each column that has a dark pixel, so it ends
    // one past the last such column. Ink in columns 0 to 37 gives 38.
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            if (::GetPixel(canvas, x, y) != RGB(255, 255, 255)) {
                // The first dark pixel settles this column, so the inner loop stops there.
                ink = x + 1;
                break;
            }
        }
    }
    ::SelectObject(canvas, oldBitmap);
    ::SelectObject(canvas, oldFont);
    ::DeleteObject(bitmap);
    ::DeleteDC(canvas);
    ::ReleaseDC(nullptr, screen);
    return ink;
}

// At every DPI the window is the same layout, larger: each control at its
// place scaled, none over another, every text inside its control.
TEST_F(WindowTest, TheLayoutScalesWithTheDpiAndEveryTextFits) {
    // The list ends at 96 again, so the layout must come back exactly after being scaled up.
    for (const int dpi : {96, 120, 144, 192, 96}) {
        SCOPED_TRACE(dpi);
        // The window's frame round the client area as drawn, as Windows suggests it.
        RECT outer{};
        RECT inner{};
        ::GetWindowRect(window.handle(), &outer);
        ::GetClientRect(window.handle(), &inner);
        // The suggested size is the client size scaled from 96 DPI plus the frame's current
        // thickness. At 120 DPI the client width is kClientWidth × 120 / 96.
        RECT suggested{
            0, 0,
            ::MulDiv(layout::kClientWidth, dpi, 96) + (outer.right - outer.left) - inner.right,
            ::MulDiv(layout::kClientHeight, dpi, 96) + (outer.bottom - outer.top) - inner.bottom};
        ::SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                       reinterpret_cast<LPARAM>(&suggested));
        pump();
        // The new DPI is taken from WM_DPICHANGED, with both words of wParam carrying it, as
        // Windows sends them.
        ASSERT_EQ(window.dpi(), dpi);
        RECT frame{};
        ::GetWindowRect(window.handle(), &frame);
        // The window takes the suggested size exactly.
        EXPECT_EQ(frame.right - frame.left, suggested.right);
        EXPECT_EQ(frame.bottom - frame.top, suggested.bottom);

        HDC dc = ::GetDC(window.handle());
        // Measurements use the font the controls draw with.
        HGDIOBJ oldFont = ::SelectObject(dc, window.font());
        std::vector<std::pair<const layout::ControlLayout*, RECT>> shown;
        for (const layout::ControlLayout& place : layout::kControls) {
            SCOPED_TRACE(place.name);
            HWND control = window.control(place.id);
            RECT at{};
            ::GetWindowRect(control, &at);
            ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&at), 2);
            // MulDiv rounds to the nearest pixel: 455 at 120 DPI is 54600 / 96 = 568.75, which
            // gives 569.
            const auto scale = [dpi](int length) { return ::MulDiv(length, dpi, 96); };
            EXPECT_EQ(at.left, scale(place.place.left));
            EXPECT_EQ(at.top, scale(place.place.top));
            EXPECT_EQ(at.right, scale(place.place.left + place.place.width));
            EXPECT_EQ(at.bottom, scale(place.place.top + place.place.height));
            // A hidden label is checked only for its place, not for overlap or text.
            if (place.kind == layout::ControlKind::HiddenLabel) {
                continue;
            }
            for (const auto& [other, otherAt] : shown) {
                RECT overlap{};
                // Only controls with the same parent are compared, since each rectangle is
                // relative to its own parent.
                if (other->parent == place.parent) {
                    EXPECT_FALSE(::IntersectRect(&overlap, &at, &otherAt)) << other->name;
                }
            }
            shown.emplace_back(&place, at);
            const std::wstring text = widen(place.text);
            if (text.empty()) {
                continue;
            }
            const int width = at.right - at.left;
            const int height = at.bottom - at.top;
            RECT measured{0, 0, width, 0};
            switch (place.kind) {
                case layout::ControlKind::PushButton: {
                    // As the skin draws it: broken into lines inside its edges.
                    const int inside = width - 2 * scale(3);
                    const auto widthOf = [dc](std::string_view part) {
                        const std::wstring wide = widen(part);
                        SIZE size{};
                        ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()),
                                                &size);
                        return static_cast<int>(size.cx);
                    };
                    const std::vector<std::string> lines =
                        captionLines(place.text, inside, widthOf);
                    TEXTMETRICW metrics{};
                    ::GetTextMetricsW(dc, &metrics);
                    EXPECT_LE(static_cast<int>(lines.size()) * metrics.tmHeight,
                              height - 2 * scale(2));
                    for (const std::string& line : lines) {
                        EXPECT_LE(widthOf(line), inside) << line;
                    }
                    break;
                }
                case layout::ControlKind::GroupBox:
                    ::DrawTextW(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE);
                    // A group box's title plus 8 scaled pixels on each side must fit its width.
                    EXPECT_LE(measured.right + 2 * scale(8), width);
                    break;
                default:
                    ::DrawTextW(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE);
                    // The ink, not the measured box, must fit. This lets the blank half of a
                    // full-width "：" be cut, while the text must still fit in height.
                    EXPECT_LE(inkWidth(window.font(), text), width);
                    EXPECT_LE(measured.bottom, height);
                    break;
            }
        }
        ::SelectObject(dc, oldFont);
        ::ReleaseDC(window.handle(), dc);
    }
}

// How many pixels of a key-help label, drawn as the window draws it, are grey
// and how many are in the label's colour.
struct LabelColours {
    // Pixels exactly in the refused key colour.
    int grey = 0;
    // Pixels exactly in the label's own colour. Blended edge pixels count as neither.
    int own = 0;
};
// Sends the main window the WM_DRAWITEM that Windows would send for the label, so the window
// owner-draws it into an off-screen bitmap of the layout's width and height; the pixels of each
// colour are then counted. The label's layout entry must have a colour.
LabelColours drawnColours(win32::MainWindow& window, layout::ControlId id) {
    const layout::ControlLayout& place = layout::control(id);
    HDC screen = ::GetDC(nullptr);
    HDC canvas = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, place.place.width, place.place.height);
    HGDIOBJ old = ::SelectObject(canvas, bitmap);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_STATIC;
    item.hwndItem = window.control(id);
    item.hDC = canvas;
    item.rcItem = RECT{0, 0, place.place.width, place.place.height};
    ::SendMessageW(window.handle(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
    LabelColours colours;
    const COLORREF grey = RGB(layout::kRefusedKeyColour.red, layout::kRefusedKeyColour.green,
                              layout::kRefusedKeyColour.blue);
    const COLORREF own = RGB(place.colour->red, place.colour->green, place.colour->blue);
    for (int y = 0; y < place.place.height; ++y) {
        for (int x = 0; x < place.place.width; ++x) {
            const COLORREF pixel = ::GetPixel(canvas, x, y);
            colours.grey += pixel == grey ? 1 : 0;
            colours.own += pixel == own ? 1 : 0;
        }
    }
    ::SelectObject(canvas, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(canvas);
    ::ReleaseDC(nullptr, screen);
    return colours;
}

// Clicks and keys as the user gives them: the program's selection is what the
// list shows, Wine's list-view telling some of it only by where it leaves the
// focus.
TEST_F(WindowTest, TheListSelectsAsTheUserClicksAndPressesKeys) {
    // Each case's steps are replayed in order. The list is not reset between cases, so each case
    // starts from the selection the previous case left.
    load(kSixRows);
    for (const SelectionCase& c : selectionCases()) {
        for (const ListStep& step : c.steps) {
            if (step.kind == ListStep::Key) {
                listKey(step.rowOrKey, step.control, step.shift);
            } else {
                clickRow(step.rowOrKey, step.control, step.shift,
                         step.kind == ListStep::RightClick);
            }
        }
        // The program's own selection must equal the case's rows.
        const LargeVector<std::size_t> rows = window.list().selectedRows();
        EXPECT_EQ(std::vector<std::size_t>(rows.begin(), rows.end()), c.selected) << c.what;
        for (int row = 0; row < 6; ++row) {
            // The list-view must show exactly the same rows as selected, each listed once in the
            // case.
            const bool shown = (ListView_GetItemState(window.list().handle(), row, LVIS_SELECTED) &
                                LVIS_SELECTED) != 0;
            EXPECT_EQ(shown, std::count(c.selected.begin(), c.selected.end(), row) == 1)
                << c.what << ", row " << row;
        }
    }
}

TEST_F(WindowTest, AKeyAnotherProgramHoldsIsGreyedAndMarksThroughTheMenu) {
    // A separate window holds F5 with no modifiers. Key index 4 (F1 + 4) is therefore reported
    // Refused.
    HWND holder = ::CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 10, 10, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(::RegisterHotKey(holder, 1, 0, VK_F5));
    load("1;A;x\r\n2;B;y");
    EXPECT_EQ(window.program().keyStatus(4), KeyStatus::Refused);
    // The label for all rows draws F5's words grey and the rest in its own colour. The label for
    // selected rows has no grey at all.
    const LabelColours all = drawnColours(window, layout::ControlId::AllKeysHelp);
    EXPECT_GT(all.grey, 10);  // F5's words
    EXPECT_GT(all.own, 10);   // F6's and the others'
    EXPECT_EQ(drawnColours(window, layout::ControlId::SelectedKeysHelp).grey, 0);

    // The menu offers F5's level; what it runs is the entry's command.
    HMENU menu = window.makeListMenu();
    const UINT premiumAll = win32::commandItem(markCommand(4));
    wchar_t label[64] = {};
    ::GetMenuStringW(menu, premiumAll, label, 64, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(label), L"全部极品(&5)\tF5");
    // The menu entry stays enabled although its hot key is refused.
    EXPECT_EQ(::GetMenuState(menu, premiumAll, MF_BYCOMMAND) & MF_GRAYED, 0u);
    ::DestroyMenu(menu);
    // The command runs without any key, and row 1 gets the first mark.
    window.program().run(markCommand(4));
    EXPECT_EQ(cellText(1, 2), L"√");

    // F5 pressed in the window acts too: the hot key does not reach it.
    press(window.list().handle(), 'Z', true);  // Ctrl+Z
    EXPECT_EQ(cellText(1, 2), L"");
    press(window.list().handle(), VK_F5);
    EXPECT_EQ(cellText(1, 2), L"√");
    ::UnregisterHotKey(holder, 1);
    ::DestroyWindow(holder);
}

TEST_F(WindowTest, TheWindowsKeysActAsTheCommandTableSays) {
    HWND holder = ::CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 10, 10, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    // The key in kRefusedVirtualKey is held by another window, so the cases see how the window
    // acts on a refused key.
    ASSERT_TRUE(::RegisterHotKey(holder, 1, 0, kRefusedVirtualKey));
    load(kSixRows);
    // Cases run in order on the same rows, and each checks row 0's marks after its key press.
    for (const KeyCase& c : keyCases()) {
        press(window.list().handle(), c.keys.virtualKey, c.keys.control, c.keys.shift, c.held);
        EXPECT_EQ(shownMarks(0), c.marks) << c.what;
    }
    ::UnregisterHotKey(holder, 1);
    ::DestroyWindow(holder);
}

// Another instance holds F1 and passes it on while this window is in front.
TEST_F(WindowTest, AKeyPassedByAnotherInstanceActsAsTheWindowsOwn) {
    load("1;A;x\r\n2;B;y");
    // Only row 1 is selected, so the passed F1 must mark row 1 and leave row 0 alone.
    select({1});
    ::SendMessageW(window.handle(), win32::passedKeyMessage(), 0, 0);  // F1
    pump();
    EXPECT_EQ(cellText(1, 2), L"√");
    EXPECT_EQ(cellText(0, 2), L"");
    // In front itself, the window keeps its keys.
    ::SetForegroundWindow(window.handle());
    // With the window itself in front, nothing is passed, and the call answers false.
    EXPECT_FALSE(win32::passToInstanceInFront(window.handle(), 0));
}

// An HDROP as the shell makes it for a drop of these files.
HGLOBAL droppedFiles(const std::vector<std::string>& paths) {
    // The wide names each end in a NUL, and one more NUL ends the list: one path "C:\a" gives
    // "C:\a\0\0".
    std::wstring list;
    for (const std::string& path : paths) {
        list += widen(path);
        list.push_back(L'\0');
    }
    list.push_back(L'\0');
    const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    // GHND gives movable, zeroed memory, so the DROPFILES fields not set here stay zero.
    HGLOBAL block = ::GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(block));
    // pFiles is the list's offset from the start of the block, right after the header.
    drop->pFiles = sizeof(DROPFILES);
    // The names are UTF-16.
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    ::GlobalUnlock(block);
    return block;
}

TEST_F(WindowTest, ADroppedBestItemFileImportsItsMarks) {
    load("1;Sword;x\r\n2;Shield;y");
    const std::string marks = dir.file("marks.ini");
    // Shield gets the last two marks. Boots has no row, and the notice's details must name it.
    writeBytes(marks, "Version=20191122\r\nShield=0,0,1,1\r\nBoots=1,1,1,1");
    ::SendMessageW(window.handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(droppedFiles({marks})),
                   0);
    pump();
    EXPECT_EQ(cellText(1, 4), L"√");
    // The file's third value lands in column 4, and column 3 stays empty for its zero.
    EXPECT_EQ(cellText(1, 3), L"");
    ASSERT_EQ(dialogs.notices.size(), 1u);
    EXPECT_EQ(dialogs.notices[0].title, "导入完成：");
    EXPECT_NE(dialogs.notices[0].details.find("Boots"), std::string::npos);
}

// A long load shows the progress window; its cancel button stops the load and
// leaves the list as it was.
TEST(WindowBusy, TheProgressWindowsCancelButtonStopsALoad) {
    ScriptedDialogs dialogs;
    double now = 0;
    win32::MainWindow window(::GetModuleHandleW(nullptr), dialogs,
                             ProgramClock{[] {
                                              return LocalDate{2019, 11, 22};
                                          },
                                          [&now] { return now += 1.5; }});
    window.show(SW_SHOWNORMAL);
    pump();
    TempDir dir;
    std::string big;
    // 400,000 lines of 10 bytes each: 4,000,000 bytes.
    for (int i = 0; i < 400'000; ++i) {
        big += "1;Name;x\r\n";
    }
    writeBytes(dir.file("big.txt"), big);
    // Static, because a captureless lambda is needed as a TIMERPROC and it cannot capture. It is
    // reset on each run.
    static bool clicked;
    clicked = false;
    // Runs inside the load's own message loop, once the progress window shows.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
        HWND progress = ::FindWindowW(L"#32770", widen(texts::kBusyTitle).c_str());
        HWND cancel = progress != nullptr ? ::GetDlgItem(progress, IDCANCEL) : nullptr;
        if (cancel != nullptr && !clicked) {
            clicked = true;
            ::SendMessageW(cancel, BM_CLICK, 0, 0);
        }
    });
    dialogs.exportPaths.push_back(dir.file("big.txt"));
    // Blocks until the load ends, here by the cancel.
    window.program().run(CommandId::Load);
    ::KillTimer(nullptr, timer);
    EXPECT_TRUE(clicked);
    // The cancelled load leaves no rows in the list or the table, closes the progress window and
    // enables the main window again.
    EXPECT_EQ(ListView_GetItemCount(window.list().handle()), 0);
    EXPECT_EQ(window.program().table().rowCount(), 0u);
    EXPECT_EQ(::FindWindowW(L"#32770", widen(texts::kBusyTitle).c_str()), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(window.handle()));
}

// A report at every DPI on the common laptop and desktop screens: inside the
// work area, every control inside the window, the names listed once.
TEST_F(WindowTest, EveryReportFitsTheWorkAreaAtEveryDpi) {
    const std::vector<texts::Notice> reports = longReports();
    for (const int dpi : {96, 120, 144, 192}) {
        // One font per DPI, deleted after every screen and report has used it.
        HFONT font = win32::createInterfaceFont(dpi);
        for (const SIZE screen : {SIZE{1366, 768}, SIZE{1600, 900}, SIZE{1920, 1080}}) {
            // The task bar takes 40 pixels at 96 DPI.
            const RECT workArea{0, 0, screen.cx, screen.cy - win32::scaled(40, dpi)};
            for (const texts::Notice& notice : reports) {
                SCOPED_TRACE(std::to_string(dpi) + " DPI on " + std::to_string(screen.cx) + "x" +
                             std::to_string(screen.cy) + ", " + notice.title);
                HWND report = win32::createReport(window.handle(), font, dpi, notice, workArea);
                RECT frame{};
                ::GetWindowRect(report, &frame);
                EXPECT_GE(frame.left, workArea.left);
                EXPECT_GE(frame.top, workArea.top);
                EXPECT_LE(frame.right, workArea.right);
                EXPECT_LE(frame.bottom, workArea.bottom);
                RECT client{};
                ::GetClientRect(report, &client);
                int buttons = 0;
                // Direct children only. Each must lie inside the client area, and the buttons are
                // counted by class name.
                for (HWND child = ::GetWindow(report, GW_CHILD); child != nullptr;
                     child = ::GetWindow(child, GW_HWNDNEXT)) {
                    RECT at{};
                    ::GetWindowRect(child, &at);
                    ::MapWindowPoints(nullptr, report, reinterpret_cast<POINT*>(&at), 2);
                    EXPECT_GE(at.top, 0);
                    EXPECT_LE(at.bottom, client.bottom);
                    EXPECT_LE(at.right, client.right);
                    wchar_t kind[32] = {};
                    ::GetClassNameW(child, kind, 32);
                    buttons += std::wstring(kind) == L"Button" ? 1 : 0;
                }
                // Two buttons when the notice has all its details, else one.
                EXPECT_EQ(buttons, notice.allDetails ? 2 : 1);
                ::DestroyWindow(report);
            }
        }
        ::DeleteObject(font);
    }
    // Clears the messages left by the destroyed reports.
    pump();
}

// Closes every window of this thread but the main window, the way its user
// would (Cancel, No, OK), until none is left: the dialogs' own loops run it.
void CALLBACK closeDialogs(HWND, UINT, UINT_PTR, DWORD) {
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM) -> BOOL {
            wchar_t kind[64] = {};
            ::GetClassNameW(window, kind, 64);
            // Disabled windows are skipped, such as an owner under a modal child, so only the top
            // dialog gets the clicks.
            if (::IsWindowVisible(window) && ::IsWindowEnabled(window) &&
                std::wstring(kind) != L"BestItemToolMainWindow") {
                // Posted, so the dialog's own loop handles them. Whichever of the three IDs the
                // dialog has closes it.
                for (const int button : {IDCANCEL, IDNO, IDOK}) {
                    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
                }
            }
            // TRUE carries the enumeration on to the thread's other windows.
            return TRUE;
        },
        0);
}

// The focus is where the user left it after the find window, another window
// or any dialog had it, so the keys go on acting in the list.
TEST_F(WindowTest, TheFocusComesBackAfterFindActivationAndEveryDialog) {
    load("1;Sword;x\r\n2;Shield;y\r\n3;Helm;z");
    HWND list = window.list().handle();
    win32::ShellDialogs shell;
    shell.setOwner(window.handle(), window.font());
    texts::Notice report = texts::savedNotice();
    report.details = "details";
    struct Case {
        const char* what;
        std::function<void()> away;
        HWND expected;
    };
    HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                   nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    // Shows and activates another top-level window, then reactivates the main window and hides the
    // other.
    const auto activateOther = [other, this] {
        ::ShowWindow(other, SW_SHOW);
        ::SetActiveWindow(other);
        pump();
        ::SetActiveWindow(window.handle());
        ::ShowWindow(other, SW_HIDE);
        pump();
    };
    const Case cases[] = {
        {"the find window closed with Esc",
         [&] {
             // Ctrl+F opens the find window, and IDCANCEL closes it as Esc would.
             press(list, 'F', true);
             ::SendMessageW(window.findWindow()->handle(), WM_COMMAND, IDCANCEL, 0);
             pump();
         },
         list},
        {"another window active, then this one", activateOther, list},
        {"the same on the save button",
         [&] {
             ::SetFocus(control(layout::ControlId::SaveButton));
             activateOther();
         },
         control(layout::ControlId::SaveButton)},
        {"a message box", [&] { shell.showNotice(texts::savedNotice()); }, list},
        {"a report", [&] { shell.showNotice(report); }, list},
        {"a question",
         [&] {
             shell.ask({"title", "text"});
         },
         list},
        {"the save dialog", [&] { shell.chooseSavePath(texts::kSaveDialog); }, list},
        {"the open dialog", [&] { shell.chooseOpenPath(texts::kImportDialog); }, list},
        {"the folder browser", [&] { shell.chooseExportPath(); }, list},
    };
    // Every 200 ms, inside each shell dialog's modal loop, this answers whatever dialog is open.
    const UINT_PTR closer = ::SetTimer(nullptr, 0, 200, closeDialogs);
    for (const Case& c : cases) {
        ::SetActiveWindow(window.handle());
        ::SetFocus(list);
        pump();
        ASSERT_EQ(::GetFocus(), list) << c.what;
        c.away();
        pump();
        EXPECT_EQ(::GetFocus(), c.expected) << c.what;
        // The main window is enabled again after each modal dialog.
        EXPECT_TRUE(::IsWindowEnabled(window.handle())) << c.what;
    }
    ::KillTimer(nullptr, closer);
    ::DestroyWindow(other);
}

// The notice of an export read in another form: OK keeps what was read, its
// button asks for the literal reading.
TEST_F(WindowTest, TheReadingNoticeKeepsOnOkAndItsButtonReadsLiterally) {
    win32::ShellDialogs shell;
    shell.setOwner(window.handle(), nullptr);
    ExportFindings findings;
    // Line feeds are the finding that makes the notice offer its button.
    findings.form.lineFeeds = true;
    const texts::Notice notice = texts::exportFormNotice("x.txt", findings);
    // Static, for the captureless timer callback; reset on each pass.
    static bool useButton;
    static bool answered;
    for (const bool button : {false, true}) {
        useButton = button;
        answered = false;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
            HWND report = ::FindWindowW(L"BestItemToolReport", nullptr);
            // The report's action button, found by its control ID and checked by its caption.
            HWND action = report != nullptr ? ::GetDlgItem(report, 2002) : nullptr;
            if (action == nullptr || answered) {
                return;
            }
            answered = true;
            wchar_t text[64] = {};
            ::GetWindowTextW(action, text, 64);
            EXPECT_EQ(std::wstring(text), widen("按原样重新读取"));
            ::SendMessageW(useButton ? action : ::GetDlgItem(report, IDOK), BM_CLICK, 0, 0);
        });
        // Answers true only when the action button closed the notice, and false for OK.
        EXPECT_EQ(shell.showNoticeOfferingAction(notice), button);
        ::KillTimer(nullptr, timer);
        EXPECT_TRUE(answered);
    }
}

TEST_F(WindowTest, TheFindWindowFindsAndTheWindowsKeysActInIt) {
    load("1;Sword;x\r\n2;Shield;y\r\n3;Longsword;z");
    HWND list = window.list().handle();
    // press answers whether the window took the key.
    EXPECT_TRUE(press(list, 'A', true));  // Ctrl+A
    EXPECT_EQ(window.list().selectedCount(), 3u);
    EXPECT_TRUE(press(list, 'F', true));  // Ctrl+F
    win32::FindItemsWindow* find = window.findWindow();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(::IsWindowVisible(find->handle()));
    // Beside the main window, and the list shows what it finds without the focus.
    RECT own{}, main{}, overlap{};
    ::GetWindowRect(find->handle(), &own);
    ::GetWindowRect(window.handle(), &main);
    // The find window sits beside the main window, not over it.
    EXPECT_FALSE(::IntersectRect(&overlap, &own, &main));
    // While the find window is open, the list keeps showing its selection without the focus. The
    // style is removed again on close.
    EXPECT_NE(::GetWindowLongPtrW(list, GWL_STYLE) & LVS_SHOWSELALWAYS, 0);
    HWND field = ::GetDlgItem(find->handle(), IDC_FIND_VALUE);
    HWND fieldChoice = ::GetDlgItem(find->handle(), IDC_FIND_FIELD);
    HWND operatorChoice = ::GetDlgItem(find->handle(), IDC_FIND_OPERATOR);
    const auto selectAll = [&] {
        ::SendMessageW(::GetDlgItem(find->handle(), IDC_FIND_ALL), BM_CLICK, 0, 0);
        pump();
        return windowText(::GetDlgItem(find->handle(), IDC_FIND_STATUS));
    };
    ::SetWindowTextW(field, L"sword");
    // "sword" finds Sword and Longsword, so the match ignores case and may fall inside a name.
    EXPECT_EQ(selectAll(), L"找到 2 个物品");
    EXPECT_EQ(window.list().selectedCount(), 2u);
    // By a field: $1 (the index) 大于 1.
    EXPECT_EQ(::SendMessageW(fieldChoice, CB_GETCOUNT, 0, 0), 4);  // 名称, $1, $2, $3
    ::SendMessageW(fieldChoice, CB_SETCURSEL, 1, 0);
    ::SendMessageW(operatorChoice, CB_SETCURSEL, 3, 0);
    ::SetWindowTextW(field, L"1");
    // Rows 2 and 3 have $1 above 1.
    EXPECT_EQ(selectAll(), L"找到 2 个物品");
    ::SendMessageW(fieldChoice, CB_SETCURSEL, 0, 0);
    ::SendMessageW(operatorChoice, CB_SETCURSEL, 0, 0);
    ::SetWindowTextW(field, L"sword");
    selectAll();
    // The two "sword" rows are selected, and F1 marks them.
    hotKey(0);
    EXPECT_EQ(cellText(2, 2), L"√");
    // Ctrl+Z is the window's even while the find field has the focus.
    EXPECT_TRUE(press(field, 'Z', true));  // Ctrl+Z while the find window has the focus
    EXPECT_EQ(cellText(2, 2), L"");
    EXPECT_FALSE(press(field, VK_ESCAPE));  // Esc there is the find window's own
    EXPECT_TRUE(::IsWindow(window.handle()));
    ::SendMessageW(find->handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindowVisible(find->handle()));
    EXPECT_EQ(::GetWindowLongPtrW(list, GWL_STYLE) & LVS_SHOWSELALWAYS, 0);
}

// Field columns chosen from the header's menu, a click on a header sorting the
// rows shown, the keys marking the rows seen selected; a larger window giving
// the list the room.
TEST_F(WindowTest, FieldColumnsHeaderClicksAndAResizedWindow) {
    // The header line is kept as a row, so there are five rows: Idx, then Bow, Axe, Cap, Ring.
    // Fields 3 and 4 (Type, Price) are the scripted choice for the columns dialog.
    load("Idx;Name;Type;Price\r\n1;Bow;5;300\r\n2;Axe;5;-20\r\n3;Cap;1;12000\r\n4;Ring;2;x");
    dialogs.answerFieldColumns = std::vector<std::size_t>{3, 4};
    HWND list = window.list().handle();
    RECT header{};
    ::GetWindowRect(ListView_GetHeader(list), &header);
    ::SendMessageW(window.handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list),
                   MAKELPARAM(header.left + 5, header.top + 3));
    pump();
    // Eight columns: the two of the list, Type and Price, then the four marks.
    ASSERT_EQ(Header_GetItemCount(ListView_GetHeader(list)), 8);
    EXPECT_EQ(cellText(1, 3), L"300");
    EXPECT_EQ(cellText(0, 4), L"");  // 极品 after the fields
    // Numbers to the right: Type; Price holds a text.
    const auto format = [list](int column) {
        LVCOLUMNW shown{};
        shown.mask = LVCF_FMT;
        ListView_GetColumn(list, column, &shown);
        return shown.fmt & LVCFMT_JUSTIFYMASK;
    };
    // Type is all numbers, so it aligns right; Price holds "x" and "Price", so it aligns left;
    // column 4 is a mark column, centred.
    EXPECT_EQ(format(2), LVCFMT_RIGHT);
    EXPECT_EQ(format(3), LVCFMT_LEFT);
    EXPECT_EQ(format(4), LVCFMT_CENTER);
    // Every column shows in the list as it opens, marks and all.
    RECT inside{};
    ::GetClientRect(list, &inside);
    int total = 0;
    for (int column = 0; column < 8; ++column) {
        total += ListView_GetColumnWidth(list, column);
    }
    // All eight columns fit the list's width with no scrolling.
    EXPECT_LE(total, inside.right);
    const auto arrow = [list](int column) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        Header_GetItem(ListView_GetHeader(list), column, &item);
        return item.fmt & (HDF_SORTUP | HDF_SORTDOWN);
    };

    // The column click is built as the list would send it to its parent, for column 3 (Price).
    NMLISTVIEW click{};
    click.hdr.hwndFrom = list;
    click.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(list));
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = 3;
    select({1});  // Bow
    ::SendMessageW(window.handle(), WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
    pump();
    EXPECT_EQ(arrow(3), HDF_SORTUP);  // ascending, as the Qt list shows it
    ::SendMessageW(window.handle(), WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
    pump();
    EXPECT_EQ(arrow(3), HDF_SORTDOWN);
    // Only the sorted column shows an arrow.
    EXPECT_EQ(arrow(1), 0);
    // Price descending: Cap Bow Axe, then the texts: Ring, the header's Price.
    const wchar_t* names[] = {L"Cap", L"Bow", L"Axe", L"Ring", L"Name"};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(cellText(row, 1), names[row]);
    }
    // The selection follows Bow through the sort, by its row in the table, 1.
    EXPECT_EQ(window.list().selectedRows(), (LargeVector<std::size_t>{1}));
    select({0, 2});  // Cap and Axe as shown
    hotKey(0);
    // Markbits use table rows: Cap is 3 and Axe is 2, both set to all four marks by F1; Bow, row
    // 1, stays 0.
    EXPECT_EQ(window.program().table().markBits(3), 0x0F);
    EXPECT_EQ(window.program().table().markBits(2), 0x0F);
    EXPECT_EQ(window.program().table().markBits(1), 0);
    EXPECT_EQ(cellText(0, 4), L"\u221A");

    RECT before{};
    ::GetWindowRect(window.handle(), &before);
    const int dpi = window.dpi();
    ::SetWindowPos(window.handle(), nullptr, 0, 0, before.right - before.left + 200,
                   before.bottom - before.top + 100, SWP_NOZORDER | SWP_NOMOVE);
    pump();
    RECT client{};
    ::GetClientRect(window.handle(), &client);
    // The client area's gain over the layout scaled to the current DPI.
    const int wider = client.right - ::MulDiv(layout::kClientWidth, dpi, 96);
    const int taller = client.bottom - ::MulDiv(layout::kClientHeight, dpi, 96);
    EXPECT_GT(wider, 150);
    EXPECT_GT(taller, 50);
    const auto placeOf = [this](layout::ControlId id) {
        RECT at{};
        ::GetWindowRect(control(id), &at);
        ::MapWindowPoints(nullptr, window.handle(), reinterpret_cast<POINT*>(&at), 2);
        return at;
    };
    const auto scale = [dpi](int length) { return ::MulDiv(length, dpi, 96); };
    const RECT list96 = placeOf(layout::ControlId::ItemList);
    // The list's right and bottom edges move by the gain, so the list grows.
    EXPECT_EQ(list96.right, scale(3 + 561) + wider);
    EXPECT_EQ(list96.bottom, scale(31 + 347) + taller);
    const RECT save = placeOf(layout::ControlId::SaveButton);
    // The save button moves right and down by the gain.
    EXPECT_EQ(save.left, scale(455) + wider);
    EXPECT_EQ(save.top, scale(436) + taller);
    const RECT label = placeOf(layout::ControlId::PathLabel);
    // The path label keeps its place at the top left.
    EXPECT_EQ(label.left, scale(8));
    EXPECT_EQ(label.top, scale(8));
}

// The rules window as a user works it: type two lines, see the counts, insert
// a field, apply with Ctrl+Enter, save, Esc, Ctrl+Z.
TEST_F(WindowTest, TheRulesWindowCountsAppliesAndSaves) {
    load("Index;Name;StdMode;Price\r\n1;Sword;5;12000\r\n2;Potion;3;50\r\n3;Shield;5;800");
    window.program().run(CommandId::EditRules);
    pump();
    win32::RulesWindow* rules = window.rulesWindow();
    ASSERT_NE(rules, nullptr);
    EXPECT_TRUE(::IsWindowVisible(rules->handle()));
    RECT own{}, main{}, overlap{};
    ::GetWindowRect(rules->handle(), &own);
    ::GetWindowRect(window.handle(), &main);
    EXPECT_FALSE(::IntersectRect(&overlap, &own, &main));
    HWND text = rules->textField();
    // EM_REPLACESEL inserts at the caret as typing does; TRUE makes the insertion undoable.
    const auto type = [&](const wchar_t* typed) {
        ::SendMessageW(text, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed));
        pump();
    };
    // $3=5 matches Sword and Shield, and $4>=10000 matches Sword. In the total, Sword counts once,
    // under 极品.
    type(L"拾取 $3=5\r\n极品 $4>=10000");
    EXPECT_EQ(rules->noteOf(0), L"拾取 · 2 行");
    EXPECT_EQ(rules->noteOf(1), L"极品 · 1 行");
    EXPECT_EQ(rules->totalText(), L"合计：2 行取得规则的等级（极品 1 · 拾取 1）");

    // Row 2 is Potion, because the header line is row 0.
    clickRow(2);  // Potion: its fields go in with its values
    rules->refresh();
    EXPECT_EQ(::SendMessageW(rules->fieldList(), LB_GETCOUNT, 0, 0), 4);
    type(L"\r\n显示");
    // Field index 1 goes in as $2 with Potion's value, "$2=Potion".
    rules->insertField(1);
    EXPECT_EQ(rules->noteOf(2), L"显示 · 1 行");

    const auto key = [&](HWND target, int virtualKey, bool control) {
        holdKeys(control, false);
        MSG message{};
        message.hwnd = target;
        message.message = WM_KEYDOWN;
        message.wParam = static_cast<WPARAM>(virtualKey);
        // The key is offered to the main window first, then to the side window.
        const bool taken = window.takeKey(message) || window.takeSideWindowMessage(message);
        holdKeys(false, false);
        pump();
        return taken;
    };
    EXPECT_TRUE(key(text, VK_RETURN, true));  // Ctrl+Enter applies
    EXPECT_EQ(cellText(1, 2), L"√");
    // Sword gets the 极品 mark in column 2, and Potion gets the 显示 mark in column 5.
    EXPECT_EQ(cellText(2, 5), L"√");
    ASSERT_FALSE(dialogs.notices.empty());
    EXPECT_EQ(dialogs.notices.back().title, "规则应用完成：");

    dialogs.savePaths.push_back(dir.file("mine.rules"));
    rules->save();
    // The rules file is saved with LF line ends and a final LF, although CRLF was typed.
    EXPECT_EQ(readBytes(dir.file("mine.rules")), "拾取 $3=5\n极品 $4>=10000\n显示 $2=Potion\n");

    // Tab moves the focus to the field list instead of typing a tab.
    EXPECT_TRUE(key(text, VK_TAB, false));
    EXPECT_EQ(::GetFocus(), rules->fieldList());
    EXPECT_TRUE(key(text, VK_ESCAPE, false));
    EXPECT_FALSE(::IsWindowVisible(rules->handle()));
    EXPECT_TRUE(::IsWindow(window.handle()));
    // Ctrl+Z in the list takes back the applied rules.
    EXPECT_TRUE(press(window.list().handle(), 'Z', true));
    EXPECT_EQ(cellText(1, 2), L"");
}

}  // namespace
}  // namespace bestitem::testing
