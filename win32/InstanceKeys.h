#pragma once

#include <windows.h>

namespace bestitem::win32 {

// The message a key passed on by another instance of the program arrives in;
// wParam: the key (0 = F1).
UINT passedKeyMessage();

// When the foreground window belongs to another running instance of the
// program (its main window, or a window that window owns), posts it the key
// (0 = F1) and returns true. `own`: this instance's main window.
bool passToInstanceInFront(HWND own, int key);

}  // namespace bestitem::win32
