#include "win32/Dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include <vector>

#include "formats/win32/WideText.h"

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

std::optional<std::string> askSavePath(HWND owner, const texts::SaveDialogSettings& settings) {
    std::vector<wchar_t> file(32768, L'\0');
    const std::wstring name = widen(settings.fileName);
    name.copy(file.data(), file.size() - 1);
    const std::wstring caption = widen(settings.caption);
    // Description and pattern, each ended by a NUL, and a NUL after the last pair.
    std::wstring filter = widen(settings.filterDescription);
    filter.push_back(L'\0');
    filter += widen(settings.filterPattern);
    filter.push_back(L'\0');

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = caption.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!::GetSaveFileNameW(&dialog)) {
        return std::nullopt;
    }
    return narrow(file.data());
}

void showMessageBox(HWND owner, const texts::Notice& notice) {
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
