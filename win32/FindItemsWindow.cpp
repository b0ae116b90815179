#include "win32/FindItemsWindow.h"

#include <commctrl.h>

#include "app/Program.h"
#include "formats/win32/WideText.h"

namespace bestitem::win32 {
namespace {

constexpr wchar_t kClass[] = L"BestItemToolFind";
constexpr int kSelectAllId = 2001;

}  // namespace

FindItemsWindow::FindItemsWindow(HWND owner, HFONT font, Program& program,
                                 std::function<std::optional<std::size_t>()> currentRow)
    : program_(program), currentRow_(std::move(currentRow)) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &FindItemsWindow::procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClass;
    ::RegisterClassExW(&windowClass);

    RECT frame{};
    ::GetWindowRect(owner, &frame);
    window_ =
        ::CreateWindowExW(WS_EX_TOOLWINDOW, kClass, widen(texts::kFindTitle).c_str(),
                          WS_POPUP | WS_CAPTION | WS_SYSMENU, frame.right - 380, frame.top + 60,
                          360, 110, owner, nullptr, windowClass.hInstance, this);
    auto child = [&](const wchar_t* kind, const std::string& text, DWORD style, int x, int y,
                     int width, int height, int id, DWORD exStyle = 0) {
        HWND made = ::CreateWindowExW(exStyle, kind, widen(text).c_str(),
                                      WS_CHILD | WS_VISIBLE | style, x, y, width, height, window_,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                      ::GetModuleHandleW(nullptr), nullptr);
        ::SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return made;
    };
    child(WC_STATICW, texts::kFindLabel, SS_LEFT, 10, 14, 70, 18, 0);
    field_ = child(WC_EDITW, "", WS_TABSTOP | ES_AUTOHSCROLL, 80, 10, 160, 22, 0, WS_EX_CLIENTEDGE);
    child(WC_BUTTONW, texts::kFindNextButton, WS_TABSTOP | BS_DEFPUSHBUTTON, 250, 9, 95, 24, IDOK);
    child(WC_BUTTONW, texts::kFindAllButton, WS_TABSTOP | BS_PUSHBUTTON, 250, 40, 95, 24,
          kSelectAllId);
    status_ = child(WC_STATICW, "", SS_LEFT, 10, 44, 230, 18, 0);
}

FindItemsWindow::~FindItemsWindow() {
    if (::IsWindow(window_)) {
        ::DestroyWindow(window_);
    }
}

void FindItemsWindow::show() {
    ::ShowWindow(window_, SW_SHOW);
    ::SetForegroundWindow(window_);
    ::SetFocus(field_);
    ::SendMessageW(field_, EM_SETSEL, 0, -1);
}

bool FindItemsWindow::takeMessage(MSG& message) {
    return ::IsWindowVisible(window_) && ::IsDialogMessageW(window_, &message);
}

LRESULT CALLBACK FindItemsWindow::procedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (message == WM_NCCREATE) {
        ::SetWindowLongPtrW(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<FindItemsWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
            case IDOK:
                self->findNext();
                return 0;
            case kSelectAllId:
                self->selectAll();
                return 0;
            case IDCANCEL:
                ::ShowWindow(window, SW_HIDE);
                return 0;
            default:
                break;
        }
    }
    if (message == WM_CLOSE) {
        ::ShowWindow(window, SW_HIDE);  // kept for the next Ctrl+F
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

namespace {

std::wstring textOf(HWND control) {
    const int length = ::GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ::GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace

std::string FindItemsWindow::pattern() const {
    return narrow(textOf(field_));
}

std::wstring FindItemsWindow::statusText() const {
    return textOf(status_);
}

void FindItemsWindow::findNext() {
    ::SetWindowTextW(status_, widen(program_.findNext(pattern(), currentRow_())).c_str());
}

void FindItemsWindow::selectAll() {
    ::SetWindowTextW(status_, widen(program_.selectMatching(pattern())).c_str());
}

}  // namespace bestitem::win32
