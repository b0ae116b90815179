#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

namespace bestitem::win32 {

// Six 16 x 15 pictures (at 96 DPI, larger at more) for the list's header:
// picture 0 is unused, pictures 1 to 5 are small flags, one colour per column.
HIMAGELIST createHeaderPictures(int dpi);

}  // namespace bestitem::win32
