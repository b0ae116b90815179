#pragma once

#include <windows.h>

#include "app/FrontEnd.h"
#include "app/WindowLayout.h"

namespace bestitem::win32 {

// The main window's owner-drawn labels and group boxes, in the skin's colours.

// A group box: its frame in the skin's grey, its caption in its own colour.
void paintGroupBox(HWND box, const layout::ControlLayout& place, HFONT font, int dpi);

// A label's text piece by piece, the pieces of a key another program holds in
// grey, the arrows ↑ ↓ drawn rather than taken from the font.
void drawLabelText(const DRAWITEMSTRUCT& item, HFONT font, const KeyHelp& text,
                   const layout::Rgb& colour);

// WM_CTLCOLORSTATIC of the path box: disabled, yet on white as an edit box,
// its text greyed.
HBRUSH colourPathBox(HDC dc);

}  // namespace bestitem::win32
