/*
 * Turns the command table into Win32 key and menu handling. One accelerator table per key window
 * maps key chords to WM_COMMAND carrying the item that commandItem gives, and popup menus use the
 * same items, so commandOfItem decodes both. The message loop hands each key message to
 * takeKeyOfWindows, which finds the window holding it and calls take. take asks commandForKey
 * whether the key acts before the accelerator table sends the command on.
 */
#include "win32/CommandKeys.h"

#include "formats/win32/WideText.h"

namespace bestitem::win32 {
namespace {

// The accelerators of the commands whose keys act in the window; each sends
// WM_COMMAND with the command's item and 1 in the high word.
HACCEL acceleratorsFor(KeyWindow window) {
    std::vector<ACCEL> table;
    for (const CommandKeys& command : kCommandKeys) {
        if (!command.actsIn(window)) {
            continue;
        }
        for (const KeyChord& chord : command.keys()) {
            // Accelerators without FCONTROL or FSHIFT do not match while that key is held, so the
            // modifiers must match the chord exactly.
            BYTE flags = FVIRTKEY | FNOINVERT;
            flags |= chord.control ? FCONTROL : 0;
            flags |= chord.shift ? FSHIFT : 0;
            table.push_back({flags, static_cast<WORD>(chord.virtualKey),
                             static_cast<WORD>(commandItem(command.command))});
        }
    }
    // The system builds its own table from the array, so the vector may go; the destructor frees
    // the table.
    return ::CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
}

}  // namespace

std::optional<CommandId> commandOfItem(WPARAM wParam, LPARAM lParam) {
    const WORD item = LOWORD(wParam);
    // Menus and accelerators send lParam 0, while a control sends its own handle. Example: item
    // 0x1003 gives CommandId 3; an item below kFirstCommandItem or past MarkKey9's item gives
    // none.
    if (lParam != 0 || item < kFirstCommandItem || item > commandItem(CommandId::MarkKey9)) {
        return std::nullopt;
    }
    return static_cast<CommandId>(item - kFirstCommandItem);
}

CommandAccelerators::CommandAccelerators() {
    for (KeyWindow window : {KeyWindow::Main, KeyWindow::Find, KeyWindow::Rules}) {
        // Indexed by the KeyWindow's value, which is the same slot take reads.
        tables_[static_cast<std::size_t>(window)] = acceleratorsFor(window);
    }
}

CommandAccelerators::~CommandAccelerators() {
    for (HACCEL table : tables_) {
        ::DestroyAcceleratorTable(table);
    }
}

bool CommandAccelerators::take(MSG& message, KeyWindow where, HWND target) const {
    if (message.message != WM_KEYDOWN) {
        return false;
    }
    const KeyChord pressed{static_cast<int>(message.wParam), isKeyDown(VK_CONTROL),
                           isKeyDown(VK_SHIFT)};
    // Bit 30 of lParam is the key's previous state, set on the autorepeat messages of a key held
    // down.
    const bool repeated = (message.lParam & (LPARAM{1} << 30)) != 0;
    const KeyOutcome outcome = commandForKey(pressed, where, repeated);
    // commandForKey took the key without a command: a repeat of a key that acts once is swallowed
    // so it reaches no control.
    if (outcome.taken && !outcome.command) {
        return true;  // held down: it acted once
    }
    // A key commandForKey declined is left for normal dispatch.
    return outcome.taken &&
           ::TranslateAcceleratorW(target, tables_[static_cast<std::size_t>(where)], &message) != 0;
}

bool CommandAccelerators::takeKeyOfWindows(MSG& message, HWND main, HWND find, HWND rules) const {
    if (message.message != WM_KEYDOWN && message.message != WM_CHAR) {
        return false;
    }
    const auto within = [&message](HWND window) {
        return window != nullptr && (message.hwnd == window || ::IsChild(window, message.hwnd));
    };
    // Tested in this order, so a window inside two of them counts as the first.
    const std::optional<KeyWindow> where = within(main)    ? std::optional(KeyWindow::Main)
                                           : within(find)  ? std::optional(KeyWindow::Find)
                                           : within(rules) ? std::optional(KeyWindow::Rules)
                                                           : std::nullopt;
    if (!where) {
        return false;
    }
    // Swallows both the WM_KEYDOWN of Enter and its WM_CHAR, whose character code equals
    // VK_RETURN.
    if (*where == KeyWindow::Main && message.wParam == VK_RETURN) {
        return true;  // no default button: Enter does nothing
    }
    if (message.message != WM_KEYDOWN) {
        // Only Esc is swallowed among characters, so typing still reaches the boxes of the find
        // and rules windows.
        return *where == KeyWindow::Main && message.wParam == VK_ESCAPE;
    }
    // Commands from all three windows go to the main window.
    return take(message, *where, main);
}

HMENU makeCommandMenu(const std::vector<MenuEntry>& entries) {
    HMENU menu = ::CreatePopupMenu();
    for (const MenuEntry& entry : entries) {
        if (entry.isSeparator()) {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        // The tab puts the shortcut into the menu's right-aligned key column.
        const std::string text =
            entry.shortcutText.empty() ? entry.label : entry.label + "\t" + entry.shortcutText;
        ::AppendMenuW(menu, MF_STRING | (entry.enabled ? MF_ENABLED : MF_GRAYED),
                      commandItem(entry.command), widen(text).c_str());
    }
    return menu;
}

void showCommandMenu(const std::vector<MenuEntry>& entries, POINT at, HWND owner) {
    HMENU menu = makeCommandMenu(entries);
    // The chosen entry comes as WM_COMMAND, as keys and buttons do.
    ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, 0, owner, nullptr);
    ::DestroyMenu(menu);
}

}  // namespace bestitem::win32
