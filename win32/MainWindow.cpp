#include "win32/MainWindow.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include "formats/win32/WideText.h"
#include "win32/Dialogs.h"
#include "win32/TestLog.h"

namespace bestitem::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"BestItemToolMainWindow";
constexpr wchar_t kProgressClass[] = L"BestItemToolProgress";
constexpr int kIconResource = 1;
constexpr int kFirstControlId = 100;
// 标签1 gets the function keys as this message: the identifier and a second value 0.
constexpr UINT kKeyNotification = WM_APP + 1;

COLORREF colourOf(const texts::Rgb& rgb) {
    return RGB(rgb.red, rgb.green, rgb.blue);
}

// The system's message font, so that Chinese renders on every Windows language.
HFONT createInterfaceFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    return ::CreateFontIndirectW(&metrics.lfMessageFont);
}

void registerClasses(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    windowClass.hIconSm = static_cast<HICON>(::LoadImageW(
        instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
        ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassExW(&windowClass);

    WNDCLASSEXW progressClass = windowClass;
    progressClass.lpfnWndProc = ::DefWindowProcW;
    progressClass.hCursor = ::LoadCursorW(nullptr, IDC_WAIT);
    progressClass.lpszClassName = kProgressClass;
    ::RegisterClassExW(&progressClass);
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance)
    : instance_(instance),
      program_(static_cast<ProgramWindow&>(*this), static_cast<KeyGrabber&>(*this)) {
    registerClasses(instance, &MainWindow::windowProcedure);
    font_ = createInterfaceFont();
    white_ = ::CreateSolidBrush(RGB(255, 255, 255));

    const int left = (::GetSystemMetrics(SM_CXSCREEN) - texts::kFrameWidth) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - texts::kFrameHeight) / 2;
    const std::wstring caption = widen(std::string(texts::kCaptionTitle) + texts::kCaptionTagline);
    window_ = ::CreateWindowExW(
        0, kWindowClass, caption.c_str(),
        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, left, top,
        texts::kFrameWidth, texts::kFrameHeight, nullptr, nullptr, instance, this);
    createControls();
}

MainWindow::~MainWindow() {
    if (::IsWindow(window_)) {
        ::DestroyWindow(window_);
    }
    ::DeleteObject(font_);
    ::DeleteObject(white_);
}

void MainWindow::show(int how) {
    // The outer size is enforced after creation, whatever the frame metrics.
    RECT frame{};
    ::GetWindowRect(window_, &frame);
    ::SetWindowPos(window_, nullptr, frame.left, frame.top, texts::kFrameWidth, texts::kFrameHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(window_, how);
    ::UpdateWindow(window_);
    ::SetForegroundWindow(window_);
    ::SetFocus(loadButton_);
    ::GetWindowRect(window_, &frame);
    RECT client{};
    ::GetClientRect(window_, &client);
    POINT origin{0, 0};
    ::ClientToScreen(window_, &origin);
    testLog("window " + std::to_string(frame.left) + " " + std::to_string(frame.top) + " " +
            std::to_string(frame.right - frame.left) + " " +
            std::to_string(frame.bottom - frame.top) + " client " + std::to_string(origin.x) + " " +
            std::to_string(origin.y));
}

void MainWindow::createControls() {
    std::map<std::string, HWND> byName;
    int id = kFirstControlId;
    for (const texts::ControlSpec& layout : texts::kControls) {
        HWND parent = layout.parent != nullptr ? byName.at(layout.parent) : window_;
        const std::wstring text = widen(layout.text);
        const RECT geometry{layout.left, layout.top, layout.left + layout.width,
                            layout.top + layout.height};
        auto create = [&](DWORD exStyle, const wchar_t* windowClass, DWORD style) {
            return ::CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | style,
                                     layout.left, layout.top, layout.width, layout.height, parent,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_,
                                     nullptr);
        };
        HWND control = nullptr;
        switch (layout.kind) {
            case texts::ControlKind::TransparentLabel:
                // Notify: the tooltip of a refused key needs the mouse over the label.
                control = create(0, WC_STATICW, WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY);
                break;
            case texts::ControlKind::PathBox:
                control = create(WS_EX_STATICEDGE, WC_EDITW,
                                 WS_VISIBLE | WS_DISABLED | ES_AUTOHSCROLL | ES_LEFT);
                pathBox_ = control;
                break;
            case texts::ControlKind::PushButton:
                control = create(0, WC_BUTTONW,
                                 WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE |
                                     BS_CENTER | BS_VCENTER);
                (std::string(layout.name) == texts::kLoadButton ? loadButton_ : saveButton_) =
                    control;
                break;
            case texts::ControlKind::HiddenLabel:
                control = create(0, WC_STATICW, 0);  // created, never shown
                keyLabel_ = control;
                ::SetWindowSubclass(control, &MainWindow::childProcedure, 0,
                                    reinterpret_cast<DWORD_PTR>(this));
                break;
            case texts::ControlKind::ReportList:
                list_ =
                    std::make_unique<ItemListView>(parent, id, geometry, program_.table(), font_);
                control = list_->handle();
                break;
            case texts::ControlKind::GroupBox:
                control = create(0, WC_BUTTONW, WS_VISIBLE | BS_GROUPBOX | WS_CLIPCHILDREN);
                ::SetWindowSubclass(control, &MainWindow::childProcedure, 0,
                                    reinterpret_cast<DWORD_PTR>(this));
                break;
        }
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        layouts_[control] = &layout;
        byName[layout.name] = control;
        ++id;
    }

    tooltips_ =
        ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                          WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_, nullptr);
    ::SendMessageW(tooltips_, TTM_SETMAXTIPWIDTH, 0, 360);
    for (const auto& [control, layout] : layouts_) {
        if (layout->kind == texts::ControlKind::TransparentLabel) {
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof(tool);
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = window_;
            tool.uId = reinterpret_cast<UINT_PTR>(control);
            tool.lpszText = LPSTR_TEXTCALLBACKW;
            ::SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
    ::DragAcceptFiles(window_, TRUE);
}

bool MainWindow::takeKey(const MSG& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_CHAR) {
        return false;
    }
    if (message.hwnd != window_ && !::IsChild(window_, message.hwnd)) {
        return false;
    }
    if (message.wParam == VK_ESCAPE) {
        if (message.message == WM_KEYDOWN) {
            ::PostMessageW(window_, WM_CLOSE, 0, 0);
        }
        return true;
    }
    if (message.wParam == VK_RETURN) {
        return true;  // no default button: Enter does nothing
    }
    if (message.message != WM_KEYDOWN) {
        return false;
    }
    if (message.wParam >= VK_F1 && message.wParam <= VK_F9) {
        program_.pressKeyInWindow(static_cast<int>(message.wParam - VK_F1));
        return true;
    }
    if ((::GetKeyState(VK_CONTROL) & 0x8000) == 0) {
        return false;
    }
    const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (message.wParam) {
        case 'I':
            program_.runImportCommand();
            return true;
        case 'Z':
            shift ? program_.redo() : program_.undo();
            return true;
        case 'Y':
            program_.redo();
            return true;
        case 'F':
            showFindWindow();
            return true;
        default:
            return false;
    }
}

bool MainWindow::takeFindWindowMessage(MSG& message) {
    return findWindow_ && findWindow_->takeMessage(message);
}

void MainWindow::showFindWindow() {
    if (!findWindow_) {
        findWindow_ = std::make_unique<FindItemsWindow>(
            window_, font_, program_, [this]() -> std::optional<std::size_t> {
                const int focused = ListView_GetNextItem(list_->handle(), -1, LVNI_FOCUSED);
                if (focused < 0) {
                    return std::nullopt;
                }
                return static_cast<std::size_t>(focused);
            });
    }
    findWindow_->show();
}

void MainWindow::showListMenu(LPARAM where) {
    enum Entry : UINT { Import = 1, Undo, Redo, Find };
    HMENU menu = ::CreatePopupMenu();
    const bool idle = !program_.isBusy();
    auto add = [menu](UINT id, const std::string& text, const char* keys, bool enabled) {
        ::AppendMenuW(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), id,
                      widen(text + "\t" + keys).c_str());
    };
    add(Import, texts::kImportMenuEntry, "Ctrl+I", idle);
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    add(Undo, program_.undoMenuEntry(), "Ctrl+Z", idle && program_.canUndo());
    add(Redo, program_.redoMenuEntry(), "Ctrl+Y", idle && program_.canRedo());
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    add(Find, texts::kFindMenuEntry, "Ctrl+F", true);
    POINT at{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    if (where == -1) {
        // From the keyboard (menu key, Shift+F10): at the current row.
        RECT row{};
        const int focused = ListView_GetNextItem(list_->handle(), -1, LVNI_FOCUSED);
        if (focused < 0 || !ListView_GetItemRect(list_->handle(), focused, &row, LVIR_LABEL)) {
            row = RECT{8, 24, 8, 24};
        }
        at = POINT{row.left, row.bottom};
        ::ClientToScreen(list_->handle(), &at);
    }
    testLog("menu");
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, 0, window_, nullptr));
    ::DestroyMenu(menu);
    switch (chosen) {
        case Import:
            program_.runImportCommand();
            break;
        case Undo:
            program_.undo();
            break;
        case Redo:
            program_.redo();
            break;
        case Find:
            showFindWindow();
            break;
        default:
            break;
    }
}

void MainWindow::takeDroppedFiles(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        const UINT length = ::DragQueryFileW(drop, index, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        ::DragQueryFileW(drop, index, path.data(), length + 1);
        path.resize(length);
        paths.push_back(narrow(path));
    }
    ::DragFinish(drop);
    testLog("dropped " + std::to_string(paths.size()));
    program_.dropFiles(paths);
}

LRESULT CALLBACK MainWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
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

LRESULT MainWindow::onChildMessage(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
    if (child == keyLabel_ && message == kKeyNotification) {
        testLog("key " + std::to_string(wParam));
        program_.notifyKey(static_cast<HotKeyId>(wParam));
        return 0;
    }
    switch (message) {
        case WM_PAINT:
            paintGroupBox(child);
            return 0;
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

void MainWindow::paintGroupBox(HWND box) {
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(box, &paint);
    RECT area{};
    ::GetClientRect(box, &area);
    ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldFont = ::SelectObject(dc, font_);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    // The frame in the skin's grey, the caption in its own colour over a gap.
    HPEN frame = ::CreatePen(PS_SOLID, 1, RGB(191, 184, 191));
    HGDIOBJ oldPen = ::SelectObject(dc, frame);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, 0, metrics.tmHeight / 2, area.right, area.bottom);
    const texts::ControlSpec& layout = *layouts_.at(box);
    const std::wstring caption = widen(layout.text);
    RECT captionArea{8, 0, area.right - 8, metrics.tmHeight};
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &captionArea,
                DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    captionArea.right += 4;
    ::FillRect(dc, &captionArea, ::GetSysColorBrush(COLOR_BTNFACE));
    captionArea.left += 2;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, colourOf(*layout.colour));
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &captionArea,
                DT_LEFT | DT_SINGLELINE);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(frame);
    ::EndPaint(box, &paint);
}

void MainWindow::drawLabel(const DRAWITEMSTRUCT& item) {
    const auto found = layouts_.find(item.hwndItem);
    if (found == layouts_.end()) {
        return;
    }
    const texts::ControlSpec& layout = *found->second;
    RECT area = item.rcItem;
    ::FillRect(item.hDC, &area, ::GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldFont = ::SelectObject(item.hDC, font_);
    ::SetBkMode(item.hDC, TRANSPARENT);
    // Piece by piece: the words of a key another program holds are grey.
    for (const texts::LabelPiece& piece : texts::keyHelpPieces(layout.text)) {
        const bool refused = piece.key >= 0 && program_.keyStatus(piece.key) == KeyStatus::Refused;
        ::SetTextColor(item.hDC, colourOf(refused ? texts::kRefusedKeyColour : *layout.colour));
        const std::wstring text = widen(piece.text);
        RECT measured = area;
        ::DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &measured,
                    DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        ::DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &area,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        area.left += measured.right - measured.left;
    }
    ::SelectObject(item.hDC, oldFont);
}

std::string MainWindow::refusedKeysTip(HWND label) const {
    const auto found = layouts_.find(label);
    if (found == layouts_.end()) {
        return {};
    }
    std::string keys;
    for (const texts::LabelPiece& piece : texts::keyHelpPieces(found->second->text)) {
        if (piece.key >= 0 && program_.keyStatus(piece.key) == KeyStatus::Refused) {
            keys += (keys.empty() ? "" : "、") + piece.text;
        }
    }
    return keys.empty() ? std::string() : keys + "：" + texts::kRefusedKeyTip;
}

LRESULT MainWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                const auto from = reinterpret_cast<HWND>(lParam);
                if (from == loadButton_) {
                    program_.runLoadCommand();
                    return 0;
                }
                if (from == saveButton_) {
                    program_.runSaveCommand();
                    return 0;
                }
            }
            break;
        case WM_NOTIFY: {
            const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
            if (header.hwndFrom == tooltips_ && header.code == TTN_GETDISPINFOW) {
                auto& tip = *reinterpret_cast<NMTTDISPINFOW*>(lParam);
                tipText_ = widen(refusedKeysTip(reinterpret_cast<HWND>(header.idFrom)));
                tip.lpszText = tipText_.data();
                return 0;
            }
            LRESULT result = 0;
            if (list_ && list_->onNotify(header, result)) {
                return result;
            }
            break;
        }
        case WM_CONTEXTMENU:
            if (list_ && reinterpret_cast<HWND>(wParam) == list_->handle()) {
                showListMenu(lParam);
                return 0;
            }
            break;
        case WM_DROPFILES:
            takeDroppedFiles(reinterpret_cast<HDROP>(wParam));
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                program_.retryRefusedKeys();  // a key another program held may be free now
            }
            break;
        case WM_DRAWITEM:
            drawLabel(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_CTLCOLORSTATIC:
            if (reinterpret_cast<HWND>(lParam) == pathBox_) {
                // Disabled, but on white as an edit box, with greyed text.
                const auto dc = reinterpret_cast<HDC>(wParam);
                ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
                ::SetBkColor(dc, RGB(255, 255, 255));
                return reinterpret_cast<LRESULT>(white_);
            }
            break;
        case WM_HOTKEY: {
            const auto id = static_cast<HotKeyId>(wParam);
            if (id >= kFirstHotKeyId && id <= highestKeyId_) {
                ::SendMessageW(keyLabel_, kKeyNotification, wParam, 0);
            }
            break;
        }
        case WM_SETCURSOR:
            if (busyCursor_) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            break;
        case WM_CLOSE:
            closing_ = true;  // a running load stops; closing is never refused
            ::DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

std::string MainWindow::chooseExportPath() {
    HWND active = ::GetActiveWindow();
    std::string path = browseForExport(active);
    testLog("chosen " + path);
    return path;
}

std::optional<std::string> MainWindow::chooseSavePath(const texts::SaveDialogSettings& settings) {
    return askSavePath(window_, settings);
}

std::string MainWindow::chooseImportPath(const texts::OpenDialogSettings& settings) {
    return askImportPath(window_, settings);
}

void MainWindow::showNotice(const texts::Notice& notice) {
    testLog("notice " + notice.title);
    if (!closing_) {
        showMessageBox(window_, font_, notice);
    }
}

void MainWindow::selectRows(std::span<const std::size_t> rows) {
    list_->selectRows(rows);
    // The selection shows only while the list has the focus; the find window
    // keeps its own, so that Enter finds the next one.
    if (!rows.empty() && ::GetActiveWindow() == window_) {
        ::SetFocus(list_->handle());
    }
    testLog("selected " + std::to_string(rows.size()));
}

void MainWindow::showCaption(const std::string& caption) {
    ::SetWindowTextW(window_, widen(caption).c_str());
    testLog("caption " + caption);
}

void MainWindow::keyStatusChanged() {
    std::string refused;
    for (int key = 0; key < 9; ++key) {
        refused += program_.keyStatus(key) == KeyStatus::Refused ? '1' : '0';
    }
    testLog("refused keys " + refused);
    for (const auto& [control, layout] : layouts_) {
        if (layout->kind == texts::ControlKind::TransparentLabel) {
            ::InvalidateRect(control, nullptr, TRUE);
        }
    }
}

void MainWindow::showPath(const std::string& path) {
    ::SetWindowTextW(pathBox_, widen(path).c_str());
}

void MainWindow::rowsAppended(std::size_t first, std::size_t count) {
    list_->rowsAppended(first, count);
    testLog("rows " + std::to_string(first) + " " + std::to_string(count));
}

void MainWindow::marksChanged(std::size_t first, std::size_t last) {
    list_->marksChanged(first, last);
    testLog("marks " + std::to_string(first) + " " + std::to_string(last));
}

void MainWindow::setColumnWidth(int column, int width) {
    list_->setColumnWidth(column, width);
}

LargeVector<std::size_t> MainWindow::selectedRows() {
    return list_->selectedRows();
}

bool MainWindow::showBusy(const BusyReport& report) {
    if (!busyCursor_) {
        busyCursor_ = true;
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    }
    if (report.showProgressWindow && progressWindow_ == nullptr && !closing_) {
        // A small owned window without buttons; the main window is disabled
        // while it shows, so the buttons take no clicks.
        RECT frame{};
        ::GetWindowRect(window_, &frame);
        constexpr int kWidth = 340;
        constexpr int kHeight = 130;
        progressWindow_ = ::CreateWindowExW(
            WS_EX_DLGMODALFRAME, kProgressClass, widen(texts::kBusyTitle).c_str(),
            WS_POPUP | WS_CAPTION | WS_VISIBLE, (frame.left + frame.right - kWidth) / 2,
            (frame.top + frame.bottom - kHeight) / 2, kWidth, kHeight, window_, nullptr, instance_,
            nullptr);
        progressText_ =
            ::CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE | SS_LEFT, 12, 8,
                              kWidth - 30, 52, progressWindow_, nullptr, instance_, nullptr);
        progressBar_ =
            ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 12, 64, kWidth - 30,
                              16, progressWindow_, nullptr, instance_, nullptr);
        ::SendMessageW(progressText_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        ::SendMessageW(progressBar_, PBM_SETRANGE32, 0, 1000);
        ::EnableWindow(window_, FALSE);
        testLog("progress window");
    }
    if (progressWindow_ != nullptr) {
        ::SetWindowTextW(progressText_, widen(report.text).c_str());
        const double share =
            report.total > 0 ? static_cast<double>(report.done) / static_cast<double>(report.total)
                             : 1.0;
        ::SendMessageW(progressBar_, PBM_SETPOS, static_cast<WPARAM>(share * 1000), 0);
    }
    // Paint, posted and sent messages run (hot keys among them); keyboard and
    // mouse input waits in the queue until the work is over.
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0,
                          PM_REMOVE | PM_QS_PAINT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE)) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            closing_ = true;
            break;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return !closing_;
}

void MainWindow::endBusy() {
    if (progressWindow_ != nullptr) {
        ::EnableWindow(window_, TRUE);
        ::DestroyWindow(progressWindow_);
        progressWindow_ = nullptr;
        ::SetActiveWindow(window_);
    }
    if (busyCursor_) {
        busyCursor_ = false;
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    }
}

bool MainWindow::grab(HotKeyId id, int virtualKey) {
    highestKeyId_ = std::max(highestKeyId_, id);
    const bool ok = ::RegisterHotKey(window_, id, 0, static_cast<UINT>(virtualKey)) != 0;
    testLog("hotkey " + std::to_string(virtualKey) + " " + (ok ? "ok" : "refused"));
    return ok;
}

}  // namespace bestitem::win32
