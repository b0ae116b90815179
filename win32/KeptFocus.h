#pragma once

#include <windows.h>

namespace bestitem::win32 {

// As dialogs do: the control with the focus is kept while another window is
// active and gets the focus back, not the frame.
class KeptFocus {
public:
    // WM_ACTIVATE, inactive.
    void keep(HWND window) {
        HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(window, focus)) {
            kept_ = focus;
        }
    }
    void keep(HWND window, HWND control) {
        if (::IsChild(window, control)) {
            kept_ = control;
        }
    }
    // WM_ACTIVATE, active: the kept control where it can still take the focus,
    // else `otherwise`.
    void restore(HWND otherwise) const {
        ::SetFocus(kept_ != nullptr && ::IsWindow(kept_) && ::IsWindowEnabled(kept_) &&
                           ::IsWindowVisible(kept_)
                       ? kept_
                       : otherwise);
    }

private:
    HWND kept_ = nullptr;
};

}  // namespace bestitem::win32
