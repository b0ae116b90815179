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

// The common open dialog for a best-item file: the full path, or empty on cancel.
std::string askImportPath(HWND owner, const texts::OpenDialogSettings& settings);

// A message box; the information box has no owner and is modal for the whole task.
// A notice that lists names shows them in a window of its own, the first few
// under the text and all of them in a box the user can copy from.
void showMessageBox(HWND owner, HFONT font, const texts::Notice& notice);

}  // namespace bestitem::win32
