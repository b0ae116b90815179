#pragma once

// What a user can ask the program to do, from a button, the list's menu or a
// key of the window. Both front ends build their menus and shortcut maps from
// Program::listMenu and Program::shortcuts, and nothing else.

#include <string>
#include <vector>

namespace bestitem {

enum class CommandId {
    Load,
    Save,
    Import,
    ApplyRules,
    EditRules,
    Undo,
    Redo,
    Find,
    SelectAll,
    Close,
    ChooseFieldColumns,
    // F1 to F9, in that order: MarkKey1 + k is the key with index k.
    MarkKey1,
    MarkKey2,
    MarkKey3,
    MarkKey4,
    MarkKey5,
    MarkKey6,
    MarkKey7,
    MarkKey8,
    MarkKey9,
};

inline constexpr CommandId markCommand(int key) {
    return static_cast<CommandId>(static_cast<int>(CommandId::MarkKey1) + key);
}
// The key's index (0 = F1) of a marking command; -1 for any other.
inline constexpr int keyOfCommand(CommandId id) {
    const int key = static_cast<int>(id) - static_cast<int>(CommandId::MarkKey1);
    return key >= 0 && key < 9 ? key : -1;
}

// A key with modifiers, by Windows virtual-key code ('A'..'Z' are the letters,
// 0x70 is F1, 0x1B Esc); the Qt front end maps the codes to its own.
struct KeyChord {
    int virtualKey = 0;
    bool control = false;
    bool shift = false;
    bool operator==(const KeyChord&) const = default;
};
inline constexpr int kVirtualEscape = 0x1B;

struct Shortcut {
    KeyChord keys;
    CommandId command;
};

// One entry of a menu, or a separator (`label` empty). `label` marks its access
// key with "&"; `shortcutText` ("Ctrl+I"), the first key that runs it, is shown
// beside it.
struct MenuEntry {
    CommandId command = CommandId::Close;
    std::string label;
    std::string shortcutText;
    bool enabled = false;
    bool isSeparator() const { return label.empty(); }
};

}  // namespace bestitem
