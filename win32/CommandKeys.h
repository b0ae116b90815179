#pragma once

#include <windows.h>

#include <array>
#include <optional>
#include <vector>

#include "app/Commands.h"

namespace bestitem::win32 {

// The command table on Win32: keys, menu entries and buttons all arrive as
// WM_COMMAND with the command's item.

inline constexpr UINT kFirstCommandItem = 0x1000;  // past IDOK, IDCANCEL and the controls'

constexpr UINT commandItem(CommandId command) {
    return kFirstCommandItem + static_cast<UINT>(command);
}

// The command of a WM_COMMAND from a key or menu entry; none for a control's.
std::optional<CommandId> commandOfItem(WPARAM wParam, LPARAM lParam);

// The key is held down now, as the message being handled saw it.
inline bool isKeyDown(int virtualKey) {
    return (::GetKeyState(virtualKey) & 0x8000) != 0;
}

// True for a WM_COMMAND an accelerator sent.
inline bool cameFromKeys(WPARAM wParam) {
    return HIWORD(wParam) == 1;
}

// An accelerator table per window the keys act in, built from the command table.
class CommandAccelerators {
public:
    CommandAccelerators();
    ~CommandAccelerators();
    CommandAccelerators(const CommandAccelerators&) = delete;
    CommandAccelerators& operator=(const CommandAccelerators&) = delete;

    // A key down in `where`: its command goes to `target` as WM_COMMAND, once
    // for a key held down that does not repeat. True when the key was taken.
    bool take(MSG& message, KeyWindow where, HWND target) const;
    // A key in the main window or the find or rules window (null where not
    // made): its command goes to the main window. Enter in the main window,
    // which has no default button, does nothing. True when the key was taken.
    bool takeKeyOfWindows(MSG& message, HWND main, HWND find, HWND rules) const;

private:
    std::array<HACCEL, 3> tables_{};
};

// A popup menu of these entries, each shortcut in the menu's key column.
HMENU makeCommandMenu(const std::vector<MenuEntry>& entries);
// That menu at `at` (screen) until an entry is chosen or it is closed.
void showCommandMenu(const std::vector<MenuEntry>& entries, POINT at, HWND owner);

}  // namespace bestitem::win32
