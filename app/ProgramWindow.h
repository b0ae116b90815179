#pragma once

// The two ways the program talks out. A front end implements both: it shows
// what the program tells it and forwards what the user does; it keeps no rule
// of its own.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "app/KeyBindings.h"
#include "app/ProgramTexts.h"
#include "items/LargeMemory.h"

namespace bestitem {

// The state of a load or save that has run for a while.
struct BusyReport {
    std::string text;  // what is being done, the file's size and the bytes done
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    // False: show the busy cursor only; true: also a progress window without a
    // cancel button, modal, so that the buttons take no clicks.
    bool showProgressWindow = false;
};

// The main window and its dialogs. Paths are the platform's bytes (UTF-8 on
// Windows).
class ProgramWindow {
public:
    virtual ~ProgramWindow() = default;

    // The export chooser: the full path of the chosen file or folder; empty on cancel.
    virtual std::string chooseExportPath() = 0;
    // The save dialog, set up as given: the confirmed full path; nothing on cancel.
    virtual std::optional<std::string> chooseSavePath(
        const texts::SaveDialogSettings& settings) = 0;
    // The open dialog for a best-item file: the confirmed full path, or empty.
    virtual std::string chooseImportPath(const texts::OpenDialogSettings& settings) = 0;
    // A modal message box.
    virtual void showNotice(const texts::Notice& notice) = 0;

    virtual void showPath(const std::string& path) = 0;
    // Rows [first, first + count) were appended to the table.
    virtual void rowsAppended(std::size_t first, std::size_t count) = 0;
    // The mark cells of some rows in [first, last] changed.
    virtual void marksChanged(std::size_t first, std::size_t last) = 0;
    virtual void setColumnWidth(int column, int width) = 0;
    // The rows selected in the list at this moment, ascending.
    virtual LargeVector<std::size_t> selectedRows() = 0;
    // Makes these rows (ascending) the selection; the first becomes the current
    // row and is scrolled into view.
    virtual void selectRows(std::span<const std::size_t> rows) = 0;
    virtual void showCaption(const std::string& caption) = 0;
    // Some key's status changed (bound, refused): the key-help labels show it.
    virtual void keyStatusChanged() = 0;

    // Called now and then while a long load or save runs: shows the report and
    // lets the events that wait run (global keys among them). Returning false
    // asks a load to stop because the window is going away.
    virtual bool showBusy(const BusyReport& report) = 0;
    // The long work is over: the cursor and the progress window go.
    virtual void endBusy() = 0;
};

// Global keys of the desktop.
class KeyGrabber {
public:
    virtual ~KeyGrabber() = default;
    // Binds `virtualKey` (0x70 = F1 ... 0x78 = F9, no modifier) for the whole
    // desktop so that each press reaches Program::notifyKey(id); false when the
    // platform refuses (another program holds the key).
    virtual bool grab(HotKeyId id, int virtualKey) = 0;
};

}  // namespace bestitem
