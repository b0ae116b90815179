#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

namespace bestitem::win32 {

// Six 16 x 15 pictures for the list's header: picture 0 is unused, pictures 1
// to 5 are small flags, one colour per column.
HIMAGELIST createHeaderPictures();

}  // namespace bestitem::win32
