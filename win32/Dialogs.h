#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "app/ProgramTexts.h"

namespace bestitem::win32 {

// The shell's folder browser with the export prompt: the chosen full path
// (UTF-8), or empty on cancel or for an item without a file-system path.
std::string browseForExport(HWND owner);

// The common save dialog set up as given: the confirmed full path, or nothing.
std::optional<std::string> askSavePath(HWND owner, const texts::SaveDialogSettings& settings);

// A message box; the information box has no owner and is modal for the whole task.
void showMessageBox(HWND owner, const texts::Notice& notice);

}  // namespace bestitem::win32
