#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/EventLog.h"
#include "app/StartFolder.h"
#include "formats/DirectoryEntry.h"
#include "formats/Environment.h"
#include "formats/RecoveryFiles.h"
#include "formats/win32/WideText.h"
#include "win32/Dialogs.h"
#include "win32/Dpi.h"
#include "win32/MainWindow.h"

namespace {

// Relative paths count from the program's own folder, or the user's where that
// folder is the system's.
void enterStartFolder() {
    std::wstring path(32768, L'\0');
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        return;
    }
    const std::string programFolder = bestitem::narrow(path.substr(0, separator + 1));
    const std::string folder =
        bestitem::startFolder(programFolder, bestitem::folderTakesNewFiles(programFolder),
                              bestitem::environmentVariable("USERPROFILE"));
    ::SetCurrentDirectoryW(bestitem::widen(folder).c_str());
}

// The files named on the command line (an export dropped on the program's
// icon, an "open with"), full paths taken before the working folder changes.
std::vector<std::string> filesToOpen() {
    std::vector<std::string> paths;
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr) {
        return paths;
    }
    for (int index = 1; index < count; ++index) {
        std::wstring full(32768, L'\0');
        const DWORD length = ::GetFullPathNameW(arguments[index], static_cast<DWORD>(full.size()),
                                                full.data(), nullptr);
        full.resize(length > 0 && length < full.size() ? length : 0);
        paths.push_back(bestitem::narrow(full.empty() ? std::wstring(arguments[index]) : full));
    }
    ::LocalFree(arguments);
    return paths;
}

}  // namespace

// A window program has no console to print an uncaught exception's name to:
// ending at once keeps libstdc++'s name demangler (37 KB) out of the exe.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
}  // namespace __gnu_cxx

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    bestitem::logProgramStart();
    bestitem::win32::becomeDpiAware();
    const std::vector<std::string> files = filesToOpen();
    enterStartFolder();
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES |
                                                        ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);

    int exitCode = 0;
    {
        bestitem::win32::ShellDialogs dialogs;
        bestitem::win32::MainWindow window(instance, dialogs, {},
                                           bestitem::defaultRecoveryFolders());
        dialogs.setOwner(window.handle(), window.font());
        window.program().useSettings(bestitem::UserSettings::usual());
        window.keepRulesTextAt(bestitem::keptRulesTextPath());
        window.show(show);
        window.program().offerRecovery();  // over the window, which shows now
        if (!files.empty()) {
            window.program().dropFiles(files);  // as if dropped on the window
        }
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (window.takeKey(message) || window.takeSideWindowMessage(message) ||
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
