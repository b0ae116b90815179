/*
 * Converts the layout's Rgb colour into a Win32 COLORREF.
 */
#pragma once

#include <windows.h>

#include "app/WindowLayout.h"

namespace bestitem::win32 {

inline COLORREF colourOf(const layout::Rgb& rgb) {
    return RGB(rgb.red, rgb.green, rgb.blue);
}

}  // namespace bestitem::win32
