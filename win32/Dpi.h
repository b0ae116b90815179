#pragma once

#include <windows.h>

#include "app/WindowLayout.h"

namespace bestitem::win32 {

// Per-monitor DPI awareness (v2) where the system has it; the manifest asks for
// it too, but older systems and some hosts take only the call.
void becomeDpiAware();

// The DPI of the monitor a window is on, or the system's where the call is missing.
int dpiOf(HWND window);
int systemDpi();

// A length in 96-DPI pixels at this DPI.
inline int scaled(int length, int dpi) {
    return ::MulDiv(length, dpi, 96);
}
// Edges scaled, not lengths: neighbours that touch at 96 DPI touch at any.
inline RECT scaled(const layout::Rect& place, int dpi) {
    return RECT{scaled(place.left, dpi), scaled(place.top, dpi),
                scaled(place.left + place.width, dpi), scaled(place.top + place.height, dpi)};
}

// The outer size of a window of this style whose client area is this size.
SIZE frameAround(int clientWidth, int clientHeight, DWORD style, int dpi);

// The system's message font at this DPI, so that Chinese renders on every
// Windows language and the texts grow with the window.
HFONT createInterfaceFont(int dpi);

}  // namespace bestitem::win32
