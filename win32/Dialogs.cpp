/*
 * Shows the program's dialogs for ShellDialogs: the common open and save boxes, the shell folder
 * browser, message boxes, and two dialogs of its own, the notice report and the field-column
 * chooser. Each public method holds a FocusKeeper, so the control that had the focus gets it back
 * when the dialog ends. The two own dialogs register a window class, lay out their children in
 * pixels scaled for the owner's DPI, and keep their state behind GWLP_USERDATA. They run in
 * runModal, which disables the owner until the window is destroyed; their procedures write the
 * result into that state before destroying the window.
 */
#include "win32/Dialogs.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "formats/win32/WideText.h"
#include "win32/Dpi.h"

namespace bestitem::win32 {
namespace {

// Gives the focus back to the control that had it when a dialog closes.
class FocusKeeper {
public:
    // Declared first in each method, so it is destroyed last, after the dialog has closed.
    FocusKeeper() : control_(::GetFocus()) {}
    ~FocusKeeper() {
        // The control may have been destroyed while the dialog was open.
        if (control_ != nullptr && ::IsWindow(control_)) {
            ::SetFocus(control_);
        }
    }
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

private:
    HWND control_;
};

// The common file dialog, open or save: the confirmed full path, or nothing.
std::optional<std::string> askFilePath(HWND owner, const char* caption, const char* description,
                                       const char* pattern, const char* fileName, DWORD flags,
                                       BOOL(WINAPI* show)(LPOPENFILENAMEW)) {
    // 32768 wide characters holds the longest extended-length path; the dialog writes the chosen
    // path here.
    std::vector<wchar_t> file(32768, L'\0');
    // The last element is never copied into, so the name stays terminated; a longer name is cut
    // short.
    widen(fileName).copy(file.data(), file.size() - 1);
    const std::wstring title = widen(caption);
    // Description and pattern, each ended by a NUL, and a NUL after the last pair.
    std::wstring filter = widen(description);
    filter.push_back(L'\0');
    filter += widen(pattern);
    // The string's own terminator after this second NUL gives the double NUL that ends the filter
    // list.
    filter.push_back(L'\0');

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    // The index counts from 1, so this selects the only description and pattern pair.
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | flags;
    // show is GetOpenFileNameW or GetSaveFileNameW; false on cancel or failure.
    if (!show(&dialog)) {
        return std::nullopt;
    }
    return narrow(file.data());
}

constexpr wchar_t kReportClass[] = L"BestItemToolReport";
constexpr int kCopyAllId = 2001;
constexpr int kActionId = 2002;

// Heap-allocated by createReport and owned by the window, which deletes it on WM_NCDESTROY. notice
// must outlive the window; actionChosen may be null.
struct ReportState {
    const texts::Notice* notice;
    bool* actionChosen;
};

LRESULT CALLBACK reportProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE carries the createReport state in lpCreateParams; messages that arrive before it
    // find null user data, hence the checks on state below.
    if (message == WM_NCCREATE) {
        ::SetWindowLongPtrW(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* state = reinterpret_cast<ReportState*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_COMMAND && LOWORD(wParam) == kCopyAllId && state != nullptr) {
        // The whole list, built only now, onto the clipboard as Unicode text.
        const std::wstring all = widen(state->notice->allDetails());
        if (::OpenClipboard(window)) {
            ::EmptyClipboard();
            // The count includes the terminating NUL, which CF_UNICODETEXT needs.
            const std::size_t bytes = (all.size() + 1) * sizeof(wchar_t);
            if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
                std::copy_n(all.c_str(), all.size() + 1,
                            static_cast<wchar_t*>(::GlobalLock(block)));
                ::GlobalUnlock(block);
                // When the clipboard accepts the block it takes ownership; only on failure is the
                // block freed here.
                if (::SetClipboardData(CF_UNICODETEXT, block) == nullptr) {
                    ::GlobalFree(block);
                }
            }
            ::CloseClipboard();
        }
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kActionId && state != nullptr) {
        if (state->actionChosen != nullptr) {
            *state->actionChosen = true;
        }
        ::DestroyWindow(window);
        return 0;
    }
    // IsDialogMessageW in runModal turns Enter on the default OK button into IDOK and Esc into
    // IDCANCEL, so this covers OK, Enter, Esc and the caption's close box.
    if ((message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) ||
        message == WM_CLOSE) {
        ::DestroyWindow(window);
        return 0;
    }
    if (message == WM_NCDESTROY) {
        // WM_NCDESTROY is the window's last message, so the state is freed only after every
        // handler above is done with it.
        delete state;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// A visible child of a dialog, in the dialog's font.
HWND addChild(HWND parent, HFONT font, const wchar_t* kind, const std::wstring& content,
              DWORD style, const layout::Rect& place, int id, DWORD exStyle) {
    // The control id travels in the menu parameter, as it does for child windows.
    HWND made = ::CreateWindowExW(exStyle, kind, content.c_str(), WS_CHILD | WS_VISIBLE | style,
                                  place.left, place.top, place.width, place.height, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return made;
}

// A window class of the program's own dialogs, on the dialog colour.
WNDCLASSEXW registerDialogClass(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A system colour index plus one stands for that colour's brush in a window class.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    ::RegisterClassExW(&windowClass);
    return windowClass;
}

}  // namespace

RECT workAreaOf(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}

// The notice's text, then its details (if any) in a read-only box the user can
// copy from, a "复制全部" button when the whole list can be had, the notice's
// action button if it has one, and OK; within the work area, the details
// scrolling inside.
HWND createReport(HWND owner, HFONT font, int dpi, const texts::Notice& notice,
                  const RECT& workArea, bool* actionChosen) {
    const WNDCLASSEXW windowClass = registerDialogClass(kReportClass, reportProcedure);

    const std::wstring text = widen(notice.text);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frameEdges{0, 0, 0, 0};
    ::AdjustWindowRectEx(&frameEdges, style, FALSE, WS_EX_DLGMODALFRAME);
    const int frameWidth = frameEdges.right - frameEdges.left;
    const int frameHeight = frameEdges.bottom - frameEdges.top;
    const int width = std::min<int>(scaled(480, dpi), workArea.right - workArea.left - frameWidth);
    const int margin = scaled(12, dpi);
    const int buttonWidth = scaled(90, dpi);
    const int buttonHeight = scaled(26, dpi);
    const int scrollWidth = ::GetSystemMetrics(SM_CXVSCROLL);
    // The text's own height in the font, so the window has no empty band.
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ oldFont = ::SelectObject(screen, font);
    // Measured as if the scroll bar were there, so the text fits whether or not it scrolls.
    RECT measured{0, 0, width - 2 * margin - scrollWidth, 0};
    ::DrawTextW(screen, text.c_str(), static_cast<int>(text.size()), &measured,
                DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(screen, &metrics);
    ::SelectObject(screen, oldFont);
    ::ReleaseDC(nullptr, screen);
    // Without details their box and its margin take no room.
    const bool hasDetails = !notice.details.empty();
    // Arguments: text height, wanted and smallest details heights, margin, button height, and the
    // client height the work area allows. The -margin stands for missing details: if
    // heights.details comes back as -margin, buttonTop below equals detailsTop. Example with
    // margin 12 and text 50: detailsTop 74, buttonTop 74 + (-12) + 12 = 74.
    const layout::ReportHeights heights = layout::reportHeights(
        measured.bottom - measured.top + 4, hasDetails ? scaled(140, dpi) : -margin,
        hasDetails ? 4 * metrics.tmHeight + 6 : -margin, margin, buttonHeight,
        workArea.bottom - workArea.top - frameHeight);

    RECT frame{};
    ::GetWindowRect(owner, &frame);
    const int outerWidth = width + frameWidth;
    const int outerHeight = heights.client + frameHeight;
    // Within the work area; its top left corner first where it cannot be whole.
    const int left = std::max<int>(
        workArea.left,
        std::min<int>((frame.left + frame.right - outerWidth) / 2, workArea.right - outerWidth));
    const int top = std::max<int>(
        workArea.top,
        std::min<int>((frame.top + frame.bottom - outerHeight) / 2, workArea.bottom - outerHeight));
    // Handed over in lpCreateParams; the window deletes it, so it is not freed here.
    auto* state = new ReportState{&notice, actionChosen};
    HWND window = ::CreateWindowExW(WS_EX_DLGMODALFRAME, kReportClass, widen(notice.title).c_str(),
                                    style | WS_VISIBLE, left, top, outerWidth, outerHeight, owner,
                                    nullptr, windowClass.hInstance, state);
    auto child = [&](const wchar_t* kind, const std::wstring& content, DWORD childStyle, int x,
                     int y, int childWidth, int childHeight, int id, DWORD exStyle = 0) {
        return addChild(window, font, kind, content, childStyle, {x, y, childWidth, childHeight},
                        id, exStyle);
    };
    // When the text alone is too tall, it goes into a read-only edit box that scrolls, instead of
    // a static.
    if (heights.textScrolls) {
        child(WC_EDITW, text, WS_VSCROLL | ES_MULTILINE | ES_READONLY, margin, margin,
              width - 2 * margin, heights.text, 0);
    } else {
        child(WC_STATICW, text, SS_LEFT | SS_NOPREFIX, margin, margin, width - 2 * margin,
              heights.text, 0);
    }
    const int detailsTop = margin + heights.text + margin;
    if (hasDetails) {
        child(WC_EDITW, widen(notice.details),
              WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, margin,
              detailsTop, width - 2 * margin, heights.details, 0, WS_EX_CLIENTEDGE);
    }
    const int buttonTop = detailsTop + heights.details + margin;
    // Buttons are placed right to left: OK rightmost, then 复制全部, then the wider action button.
    int buttonLeft = width - margin - buttonWidth;
    HWND ok = child(WC_BUTTONW, widen(texts::kOkButton), WS_TABSTOP | BS_DEFPUSHBUTTON, buttonLeft,
                    buttonTop, buttonWidth, buttonHeight, IDOK);
    // allDetails is tested as a callable here and only called when the copy button is pressed.
    if (notice.allDetails) {
        buttonLeft -= buttonWidth + margin;
        child(WC_BUTTONW, widen(texts::kCopyAllButton), WS_TABSTOP | BS_PUSHBUTTON, buttonLeft,
              buttonTop, buttonWidth, buttonHeight, kCopyAllId);
    }
    if (!notice.actionButton.empty()) {
        const int actionWidth = scaled(120, dpi);
        buttonLeft -= actionWidth + margin;
        child(WC_BUTTONW, widen(notice.actionButton), WS_TABSTOP | BS_PUSHBUTTON, buttonLeft,
              buttonTop, actionWidth, buttonHeight, kActionId);
    }
    ::SetFocus(ok);
    return window;
}

namespace {

// Runs the window's messages, the owner disabled, until the window is gone.
void runModal(HWND owner, HWND window) {
    ::EnableWindow(owner, FALSE);
    MSG message;
    while (::IsWindow(window)) {
        // GetMessageW gives 0 for WM_QUIT and -1 on error; the quit is posted again so the main
        // loop also ends.
        if (::GetMessageW(&message, nullptr, 0, 0) <= 0) {
            ::PostQuitMessage(static_cast<int>(message.wParam));  // for the main loop
            break;
        }
        // IsDialogMessageW gives Tab moves between controls and the Enter and Esc commands.
        if (!::IsDialogMessageW(window, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    ::EnableWindow(owner, TRUE);
    ::SetActiveWindow(owner);
}

// The report, modal for the owner, closed by OK, Enter or Esc. True when the
// notice's action was chosen.
bool showReport(HWND owner, HFONT font, const texts::Notice& notice) {
    bool actionChosen = false;
    // actionChosen lives on this frame, which lasts until runModal returns after the window is
    // gone.
    HWND window = createReport(owner, font, dpiOf(owner), notice, workAreaOf(owner), &actionChosen);
    runModal(owner, window);
    return actionChosen;
}

}  // namespace

std::string ShellDialogs::chooseExportPath() {
    const FocusKeeper focus;
    std::wstring prompt = widen(texts::kExportPrompt);
    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW browse{};
    // The active window, not owner_, owns the browser.
    browse.hwndOwner = ::GetActiveWindow();
    browse.pidlRoot = nullptr;  // the desktop
    browse.pszDisplayName = displayName;
    browse.lpszTitle = prompt.c_str();
    // BIF_BROWSEINCLUDEFILES lists files as well as folders; BIF_EDITBOX lets a name be typed.
    browse.ulFlags = BIF_EDITBOX | BIF_BROWSEINCLUDEFILES;
    PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&browse);
    // Null when cancelled, giving an empty path.
    if (chosen == nullptr) {
        return {};
    }
    std::vector<wchar_t> path(32768, L'\0');
    const BOOL hasPath = ::SHGetPathFromIDListEx(chosen, path.data(),
                                                 static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
    ::CoTaskMemFree(chosen);
    // An item with no file-system path, such as a virtual folder, also gives an empty string.
    return hasPath ? narrow(path.data()) : std::string();
}

std::optional<std::string> ShellDialogs::chooseSavePath(const texts::SaveDialogSettings& settings) {
    const FocusKeeper focus;
    // New names are accepted; an existing file is replaced only when confirmed.
    return askFilePath(owner_, settings.caption, settings.filterDescription, settings.filterPattern,
                       settings.fileName, OFN_OVERWRITEPROMPT, ::GetSaveFileNameW);
}

std::string ShellDialogs::chooseOpenPath(const texts::OpenDialogSettings& settings) {
    const FocusKeeper focus;
    // Cancel or failure becomes an empty string; OFN_FILEMUSTEXIST refuses names of files that do
    // not exist.
    return askFilePath(owner_, settings.caption, settings.filterDescription, settings.filterPattern,
                       "", OFN_FILEMUSTEXIST, ::GetOpenFileNameW)
        .value_or(std::string());
}

bool ShellDialogs::showNoticeOfferingAction(const texts::Notice& notice) {
    const FocusKeeper focus;
    // Always the report window, even without details, so the action button can show.
    return showReport(owner_, font_, notice);
}

bool ShellDialogs::ask(const texts::Question& question) {
    const FocusKeeper focus;
    return ::MessageBoxW(owner_, widen(question.text).c_str(), widen(question.title).c_str(),
                         MB_YESNO | MB_ICONQUESTION |
                             (question.yesIsDefault ? MB_DEFBUTTON1 : MB_DEFBUTTON2)) == IDYES;
}

void ShellDialogs::showNotice(const texts::Notice& notice) {
    const FocusKeeper focus;
    // Details go to the report window, where they can scroll and be copied; its action result is
    // dropped.
    if (!notice.details.empty()) {
        showReport(owner_, font_, notice);
        return;
    }
    const std::wstring text = widen(notice.text);
    const std::wstring title = widen(notice.title);
    // Information boxes have no owner but are task-modal, which disables the thread's top-level
    // windows; errors are owned by owner_.
    if (notice.kind == texts::NoticeKind::Information) {
        ::MessageBoxW(nullptr, text.c_str(), title.c_str(),
                      MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    } else {
        ::MessageBoxW(owner_, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    }
}

namespace {

constexpr wchar_t kFieldColumnsClass[] = L"BestItemToolFieldColumns";
constexpr int kFieldListId = 10;

// The chooser's answer, in its window's user data.
struct FieldColumnsState {
    // Stays empty on cancel or close; an empty vector means OK with nothing ticked.
    std::optional<std::vector<std::size_t>> chosen;
    // The caller's list, which outlives the window because chooseFieldColumns waits in runModal.
    const std::vector<FieldChoice>* choices;
};

LRESULT CALLBACK fieldColumnsProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The user data is set only after CreateWindowExW returns, so the messages of creation see
    // null.
    auto* state = reinterpret_cast<FieldColumnsState*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK && state != nullptr) {
        HWND list = ::GetDlgItem(window, kFieldListId);
        std::vector<std::size_t> fields;
        // Rows were inserted in the order of choices, so row i's tick stands for choices[i].field.
        for (std::size_t row = 0; row < state->choices->size(); ++row) {
            if (ListView_GetCheckState(list, static_cast<int>(row))) {
                fields.push_back((*state->choices)[row].field);
            }
        }
        state->chosen = std::move(fields);
        ::DestroyWindow(window);
        return 0;
    }
    if ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE) {
        ::DestroyWindow(window);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// A list of the fields with a box to tick each, OK and 取消; modal for the owner.
std::optional<std::vector<std::size_t>> ShellDialogs::chooseFieldColumns(
    const std::vector<FieldChoice>& choices, const std::vector<std::size_t>& shown) {
    const FocusKeeper focus;
    const WNDCLASSEXW windowClass = registerDialogClass(kFieldColumnsClass, fieldColumnsProcedure);

    const int dpi = dpiOf(owner_);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const int margin = scaled(12, dpi);
    const int width = scaled(320, dpi);
    const int labelHeight = scaled(20, dpi);
    const int listHeight = scaled(260, dpi);
    const int buttonWidth = scaled(90, dpi);
    const int buttonHeight = scaled(26, dpi);
    // Client height: a top margin, label, list, twice the margin above the buttons, buttons,
    // bottom margin. Example with scaled values 12, 20, 260 and 26: 12 + 20 + 260 + 24 + 26 + 12 =
    // 354.
    const int height = margin + labelHeight + listHeight + 2 * margin + buttonHeight + margin;
    RECT outer{0, 0, width, height};
    ::AdjustWindowRectEx(&outer, style, FALSE, WS_EX_DLGMODALFRAME);
    RECT frame{};
    ::GetWindowRect(owner_, &frame);
    const RECT work = workAreaOf(owner_);
    const int outerWidth = outer.right - outer.left;
    const int outerHeight = outer.bottom - outer.top;
    // The upper bound is raised to at least the lower one, as std::clamp requires. Example: a 300
    // wide work area at 0 and outerWidth 400 give bounds 0 and 0, so left is 0.
    const int left = std::clamp<int>((frame.left + frame.right - outerWidth) / 2, work.left,
                                     std::max<int>(work.left, work.right - outerWidth));
    const int top = std::clamp<int>((frame.top + frame.bottom - outerHeight) / 2, work.top,
                                    std::max<int>(work.top, work.bottom - outerHeight));
    // On this frame; it outlives the window because runModal returns only after the window is
    // destroyed.
    FieldColumnsState state{std::nullopt, &choices};
    // Created without WS_VISIBLE and shown only after its children and rows exist.
    HWND window = ::CreateWindowExW(
        WS_EX_DLGMODALFRAME, kFieldColumnsClass, widen(texts::kFieldColumnsTitle).c_str(), style,
        left, top, outerWidth, outerHeight, owner_, nullptr, windowClass.hInstance, nullptr);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    auto child = [&](DWORD exStyle, const wchar_t* kind, const std::wstring& content,
                     DWORD childStyle, int x, int y, int childWidth, int childHeight, int id) {
        return addChild(window, font_, kind, content, childStyle, {x, y, childWidth, childHeight},
                        id, exStyle);
    };
    child(0, WC_STATICW, widen(texts::kFieldColumnsPrompt), SS_LEFT | SS_NOPREFIX, margin, margin,
          width - 2 * margin, labelHeight, 0);
    HWND list = child(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                      WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL, margin,
                      margin + labelHeight, width - 2 * margin, listHeight, kFieldListId);
    // LVS_EX_CHECKBOXES gives each row its tick box, which fieldColumnsProcedure reads back.
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    // The scroll bar and a little slack are taken off, so the single column never needs a
    // horizontal scroll bar.
    column.cx = width - 2 * margin - ::GetSystemMetrics(SM_CXVSCROLL) - scaled(4, dpi);
    ListView_InsertColumn(list, 0, &column);
    for (std::size_t row = 0; row < choices.size(); ++row) {
        std::wstring label = widen(choices[row].label);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(row);
        item.pszText = label.data();
        ListView_InsertItem(list, &item);
        const bool ticked =
            std::find(shown.begin(), shown.end(), choices[row].field) != shown.end();
        // The row must exist before its check state can be set, hence after the insert.
        ListView_SetCheckState(list, static_cast<int>(row), ticked);
    }
    const int buttonTop = height - margin - buttonHeight;
    // Cancel sits rightmost with OK to its left.
    child(0, WC_BUTTONW, widen(texts::kCancelButton), WS_TABSTOP | BS_PUSHBUTTON,
          width - margin - buttonWidth, buttonTop, buttonWidth, buttonHeight, IDCANCEL);
    child(0, WC_BUTTONW, widen(texts::kOkButton), WS_TABSTOP | BS_DEFPUSHBUTTON,
          width - 2 * (margin + buttonWidth) + margin, buttonTop, buttonWidth, buttonHeight, IDOK);
    ::ShowWindow(window, SW_SHOW);
    ::SetFocus(list);
    runModal(owner_, window);
    // nullopt unless OK was pressed.
    return state.chosen;
}

}  // namespace bestitem::win32
