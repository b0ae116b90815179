#pragma once

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>

#include <map>
#include <memory>
#include <string>

#include "app/Program.h"
#include "app/WindowLayout.h"
#include "win32/ItemListView.h"

namespace bestitem::win32 {

// The controls of the main window's layout as Win32 windows: made with the
// window's font, placed where the client area's size puts them, the list a
// virtual list-view over the program's table, the key-help labels with tips.
class LayoutControls {
public:
    // Makes them all; `subclass` gets the messages of the hidden labels and
    // the group boxes, with `self`.
    void create(HWND window, HINSTANCE instance, HFONT font, int dpi, Program& program,
                SUBCLASSPROC subclass, DWORD_PTR self);

    // The control, once it is made: messages come while the controls are made.
    HWND find(layout::ControlId id) const;
    HWND at(layout::ControlId id) const { return controls_.at(id); }
    // The list, once it is made.
    ItemListView* list() const { return list_.get(); }
    // The layout of a control; none for a window that is not one.
    const layout::ControlLayout* layoutOf(HWND control) const;

    // Every control where a client area of the window's size puts it.
    void place(int dpi);
    // The window is on a monitor of another DPI: places and font for it.
    void applyDpi(HFONT font, int dpi);
    // Where the window and its controls are, for the end-to-end tests' clicks.
    void logPlaces() const;

    // The key-help labels' tip text, asked for with TTN_GETDISPINFO; true
    // when the notification was the tips'.
    bool answerTip(NMHDR& header, const Program& program);
    // An owner-drawn label: the key help as the program gives it, others as drawn.
    void drawLabel(const DRAWITEMSTRUCT& item, HFONT font, const Program& program) const;

private:
    RECT placeOf(const layout::ControlLayout& control, int dpi) const;

    HWND window_ = nullptr;
    std::unique_ptr<ItemListView> list_;
    std::map<layout::ControlId, HWND> controls_;
    std::map<HWND, const layout::ControlLayout*> layouts_;
    HWND tips_ = nullptr;
    std::wstring tipText_;
};

}  // namespace bestitem::win32
