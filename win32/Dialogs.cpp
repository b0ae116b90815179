#include "win32/Dialogs.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "formats/win32/WideText.h"
#include "win32/GbkText.h"

namespace bestitem::win32 {

std::string browseForExport(HWND owner) {
    std::wstring prompt = widen(texts::kExportPrompt);
    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    browse.pidlRoot = nullptr;  // the desktop
    browse.pszDisplayName = displayName;
    browse.lpszTitle = prompt.c_str();
    browse.ulFlags = BIF_EDITBOX | BIF_BROWSEINCLUDEFILES;
    PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&browse);
    if (chosen == nullptr) {
        return {};
    }
    std::vector<wchar_t> path(32768, L'\0');
    const BOOL hasPath = ::SHGetPathFromIDListEx(chosen, path.data(),
                                                 static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
    ::CoTaskMemFree(chosen);
    return hasPath ? narrow(path.data()) : std::string();
}

namespace {

// The common file dialog, open or save: the confirmed full path, or nothing.
std::optional<std::string> askFilePath(HWND owner, const char* caption, const char* description,
                                       const char* pattern, const char* fileName, DWORD flags,
                                       BOOL(WINAPI* show)(LPOPENFILENAMEW)) {
    std::vector<wchar_t> file(32768, L'\0');
    widen(fileName).copy(file.data(), file.size() - 1);
    const std::wstring title = widen(caption);
    // Description and pattern, each ended by a NUL, and a NUL after the last pair.
    std::wstring filter = widen(description);
    filter.push_back(L'\0');
    filter += widen(pattern);
    filter.push_back(L'\0');

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | flags;
    if (!show(&dialog)) {
        return std::nullopt;
    }
    return narrow(file.data());
}

}  // namespace

std::optional<std::string> askSavePath(HWND owner, const texts::SaveDialogSettings& settings) {
    // New names are accepted; an existing file is replaced only when confirmed.
    return askFilePath(owner, settings.caption, settings.filterDescription, settings.filterPattern,
                       settings.fileName, OFN_OVERWRITEPROMPT, ::GetSaveFileNameW);
}

std::string askImportPath(HWND owner, const texts::OpenDialogSettings& settings) {
    return askFilePath(owner, settings.caption, settings.filterDescription, settings.filterPattern,
                       "", OFN_FILEMUSTEXIST, ::GetOpenFileNameW)
        .value_or(std::string());
}

namespace {

constexpr wchar_t kReportClass[] = L"BestItemToolReport";

LRESULT CALLBACK reportProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) ||
        message == WM_CLOSE) {
        ::DestroyWindow(window);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// The notice's text with its first names under it, then all names in a
// read-only box; modal for the owner, closed by OK, Enter or Esc.
void showReport(HWND owner, HFONT font, const texts::Notice& notice) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = reportProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kReportClass;
    ::RegisterClassExW(&windowClass);

    std::wstring names = decodeGbk(notice.gbkNames);
    std::wstring shown;
    std::size_t lines = 0;
    std::size_t at = 0;
    while (at < names.size() && lines < notice.namesShown) {
        const std::size_t end = std::min(names.find(L'\n', at), names.size());
        shown += L"\r\n" + names.substr(at, end - at);
        at = end + 1;
        ++lines;
    }
    if (at < names.size()) {
        shown += L"\r\n……";
    }
    std::wstring all;
    for (wchar_t c : names) {
        all += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
    }
    const std::wstring text = widen(notice.text) + shown;

    constexpr int kWidth = 480;
    constexpr int kMargin = 12;
    constexpr int kNamesHeight = 140;
    // The text's own height in the font, so the window has no empty band.
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ oldFont = ::SelectObject(screen, font);
    RECT measured{0, 0, kWidth - 2 * kMargin - 8, 0};
    ::DrawTextW(screen, text.c_str(), static_cast<int>(text.size()), &measured,
                DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(screen, &metrics);
    ::SelectObject(screen, oldFont);
    ::ReleaseDC(nullptr, screen);
    const int textHeight = measured.bottom - measured.top;
    const int lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
    const int headingTop = kMargin + textHeight + lineHeight;
    const int namesTop = headingTop + lineHeight + 4;
    const int buttonTop = namesTop + kNamesHeight + kMargin;
    const int clientHeight = buttonTop + 26 + kMargin;

    RECT frame{};
    ::GetWindowRect(owner, &frame);
    RECT outer{0, 0, kWidth, clientHeight};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    ::AdjustWindowRectEx(&outer, style, FALSE, WS_EX_DLGMODALFRAME);
    const int height = outer.bottom - outer.top;
    HWND window = ::CreateWindowExW(WS_EX_DLGMODALFRAME, kReportClass, widen(notice.title).c_str(),
                                    style | WS_VISIBLE, (frame.left + frame.right - kWidth) / 2,
                                    std::max(0L, (frame.top + frame.bottom - height) / 2),
                                    outer.right - outer.left, height, owner, nullptr,
                                    windowClass.hInstance, nullptr);
    auto child = [&](const wchar_t* kind, const std::wstring& content, DWORD childStyle, int y,
                     int childHeight, int id, DWORD exStyle = 0) {
        HWND made = ::CreateWindowExW(
            exStyle, kind, content.c_str(), WS_CHILD | WS_VISIBLE | childStyle, kMargin, y,
            kWidth - 2 * kMargin, childHeight, window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), windowClass.hInstance, nullptr);
        ::SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return made;
    };
    child(WC_STATICW, text, SS_LEFT | SS_NOPREFIX, kMargin, textHeight + 4, 0);
    child(WC_STATICW, widen(notice.namesHeading), SS_LEFT, headingTop, lineHeight, 0);
    child(WC_EDITW, all, WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
          namesTop, kNamesHeight, 0, WS_EX_CLIENTEDGE);
    HWND ok = ::CreateWindowExW(0, WC_BUTTONW, widen(texts::kOkButton).c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                                (kWidth - 80) / 2, buttonTop, 80, 26, window,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)),
                                windowClass.hInstance, nullptr);
    ::SendMessageW(ok, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    ::EnableWindow(owner, FALSE);
    ::SetFocus(ok);
    MSG message;
    while (::IsWindow(window)) {
        if (::GetMessageW(&message, nullptr, 0, 0) <= 0) {
            ::PostQuitMessage(static_cast<int>(message.wParam));  // for the main loop
            break;
        }
        if (!::IsDialogMessageW(window, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    ::EnableWindow(owner, TRUE);
    ::SetActiveWindow(owner);
}

}  // namespace

void showMessageBox(HWND owner, HFONT font, const texts::Notice& notice) {
    if (!notice.gbkNames.empty()) {
        showReport(owner, font, notice);
        return;
    }
    const std::wstring text = widen(notice.text);
    const std::wstring title = widen(notice.title);
    if (notice.kind == texts::NoticeKind::Information) {
        ::MessageBoxW(nullptr, text.c_str(), title.c_str(),
                      MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    } else {
        ::MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    }
}

}  // namespace bestitem::win32
