#pragma once

#include <windows.h>

namespace bestitem::win32 {

// The blue skin: it changes how the push buttons and the edit box look, never
// what they do. A button keeps its own behaviour and is painted by the skin: a
// gradient face, the skin's border, lighter under the mouse, darker pressed, a
// thicker border with the focus, its caption broken into lines and centred.
void skinButton(HWND button);
// The edit box gets a thin border of the skin's colour.
void skinEditBox(HWND edit);

}  // namespace bestitem::win32
