#pragma once

#include <windows.h>

#include <functional>
#include <utility>
#include <vector>

#include "app/FrontEnd.h"

namespace bestitem::win32 {

// Work the program asks to run a moment later, once what the window was told
// is on the screen: one timer of the window for all of it.
class SoonWork {
public:
    static constexpr UINT_PTR kTimer = 1;

    // Without a window, at once.
    void add(HWND window, std::function<void()> work) {
        if (window == nullptr) {
            work();
            return;
        }
        due_.push_back(std::move(work));
        ::SetTimer(window, kTimer, ProgramView::kSoonMilliseconds, nullptr);
    }

    // WM_TIMER: true when it was this timer, and the work has run.
    bool onTimer(HWND window, WPARAM timer) {
        if (timer != kTimer) {
            return false;
        }
        ::KillTimer(window, kTimer);
        // Work may ask for more work.
        std::vector<std::function<void()>> due = std::move(due_);
        due_.clear();
        for (const auto& work : due) {
            work();
        }
        return true;
    }

private:
    std::vector<std::function<void()>> due_;
};

}  // namespace bestitem::win32
