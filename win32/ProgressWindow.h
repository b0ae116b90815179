#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "app/FrontEnd.h"

namespace bestitem::win32 {

// The progress window of long work, made from its dialog template: modal to
// its owner, which is disabled while it shows so that its buttons take no
// clicks. Where the work can stop, the cancel button, Esc and the close box
// stop it; elsewhere nothing closes it: it goes with the object.
class ProgressWindow {
public:
    ProgressWindow(HINSTANCE instance, HWND owner, HFONT font, const std::string& title,
                   const std::string& cancelText, bool cancellable);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    void show(const std::string& text, int permille);
    bool cancelled() const { return cancelled_; }
    // The dialog's own keys (Tab, Esc, Enter on the button); true when taken.
    bool takeMessage(MSG& message);

private:
    static INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    HWND owner_;
    HWND dialog_ = nullptr;
    bool cancellable_;
    bool cancelled_ = false;
};

// The messages waiting while long work runs. Paint, posted and sent messages
// run (hot keys among them); until a progress window shows, keyboard and mouse
// input waits in the queue; once it shows, input runs too: its owner is
// disabled, its cancel button not. False once the program is asked to quit.
bool runMessagesWhileBusy(ProgressWindow* progress);

// Long work as the user sees it: the wait cursor from the first report, the
// progress window once the work asks for one, the messages run between reports.
class BusyIndicator {
public:
    // Shows the report; false asks the work to stop: the user cancelled, or
    // the window is closing.
    bool show(const BusyReport& report, HINSTANCE instance, HWND owner, HFONT font);
    void end();
    bool busy() const { return cursorShown_; }
    // The window is closing: the work stops and no progress window shows.
    void stopForClosing() { closing_ = true; }
    // WM_SETCURSOR: true when the wait cursor was set.
    bool setCursor() const;

private:
    std::unique_ptr<ProgressWindow> progress_;
    bool cursorShown_ = false;
    bool closing_ = false;
};

}  // namespace bestitem::win32
