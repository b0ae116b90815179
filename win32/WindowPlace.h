#pragma once

#include <windows.h>

#include <optional>

#include "app/Program.h"
#include "app/WindowLayout.h"

namespace bestitem::win32 {

// Where the main window goes on the screen, and the size the user leaves it at.

inline constexpr DWORD kMainWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                          WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CLIPCHILDREN;

// Registers the main window's class: the program's icon, the arrow cursor.
void registerMainWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure);

// WM_GETMINMAXINFO: the controls as drawn, the list a few rows high.
void limitTrackSize(HWND window, int dpi, MINMAXINFO& limits);

// Moves the window there, where it is not there already: each move costs a
// start on Wine several milliseconds.
void moveWindowTo(HWND window, const layout::Rect& place);

// The outer size of the main window for a client area of this size: the frame
// `window` has where it shows one (systems draw it as they will), else the
// style's at this DPI.
SIZE mainFrameFor(HWND window, int clientWidth, int clientHeight, int dpi);

// As drawn or as the user left it, centred on the primary screen where it fits
// its work area, else within it, the list shorter.
layout::Rect mainOpeningPlace(HWND window, int dpi,
                              const std::optional<Program::WindowSize>& remembered);

// The place WM_DPICHANGED suggests, the list shorter where the monitor's work
// area is shorter than the window.
RECT placeForNewDpi(HWND window, const RECT& suggested, int dpi);

// The window's size as the user left it, its client area in 96-DPI pixels; a
// maximised one by its size before. Nothing when Windows cannot tell.
std::optional<Program::WindowSize> sizeLeftAt(HWND window, int dpi);

}  // namespace bestitem::win32
