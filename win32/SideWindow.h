#pragma once

// What the windows beside the main one (find, rules) share: their class, their
// children, their place, and the object behind their window procedure.

#include <windows.h>

#include <string>

namespace bestitem::win32 {

// Registers a window class of this module with the arrow cursor.
void registerSideWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background);

// A tool window owned by `owner`, its client area `width` by `height` pixels;
// `self` reaches the procedure through sideWindowSelf.
HWND createSideWindow(HWND owner, const wchar_t* className, const std::string& title, int width,
                      int height, void* self);

// A child control with the window's font, at a place in 96-DPI units.
HWND createChild(HWND parent, HFONT font, int dpi, const wchar_t* kind, const std::string& text,
                 DWORD style, int x, int y, int width, int height, int id, DWORD exStyle = 0,
                 void* self = nullptr);

// Moves the window beside its owner, not over the rows it works on.
void placeBesideOwner(HWND window, HWND owner);

std::wstring windowText(HWND window);

// The object given at creation; kept by the window from WM_NCCREATE on.
template <class Self>
Self* sideWindowSelf(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        ::SetWindowLongPtrW(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    return reinterpret_cast<Self*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace bestitem::win32
