#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <objbase.h>

#include <string>

#include "win32/Dialogs.h"
#include "win32/MainWindow.h"

namespace {

// Relative paths count from the program's own folder.
void enterProgramFolder() {
    std::wstring path(32768, L'\0');
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator != std::wstring::npos) {
        ::SetCurrentDirectoryW(path.substr(0, separator + 1).c_str());
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    enterProgramFolder();
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES |
                                                        ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);

    int exitCode = 0;
    {
        bestitem::win32::ShellDialogs dialogs;
        bestitem::win32::MainWindow window(instance, dialogs);
        dialogs.setOwner(window.handle(), window.font());
        window.show(show);
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (window.takeKey(message) || window.takeFindWindowMessage(message) ||
                ::IsDialogMessageW(window.handle(), &message)) {
                continue;
            }
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        exitCode = static_cast<int>(message.wParam);
    }
    ::CoUninitialize();
    return exitCode;
}
