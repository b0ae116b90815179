#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

namespace bestitem::win32 {

// The paths of the files of a WM_DROPFILES, in UTF-8; the drop is finished.
std::vector<std::string> takeDroppedPaths(HDROP drop);

}  // namespace bestitem::win32
