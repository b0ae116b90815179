/*
 * Registers the main window's class and works out its sizes and places: the least tracking size,
 * where it opens, where it goes on a DPI change, and the size to remember. Frame sizes come from
 * mainFrameFor, which measures the live window's frame when it is shown normally and otherwise
 * asks frameAround for the style at that DPI. Remembered sizes are client areas in 96-DPI pixels,
 * so sizeLeftAt divides by the DPI and mainOpeningPlace scales back up.
 */
#include "win32/WindowPlace.h"

#include <algorithm>

#include "win32/Dialogs.h"
#include "win32/Dpi.h"

namespace bestitem::win32 {

void registerMainWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure) {
    constexpr int kIconResource = 1;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    windowClass.hIconSm = static_cast<HICON>(::LoadImageW(
        instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
        ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A system colour index plus one, as the class brush field takes it, paints the background in
    // the button-face colour.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    ::RegisterClassExW(&windowClass);
}

void limitTrackSize(HWND window, int dpi, MINMAXINFO& limits) {
    const SIZE least = mainFrameFor(window, scaled(layout::kClientWidth, dpi),
                                    scaled(layout::kLeastClientHeight, dpi), dpi);
    limits.ptMinTrackSize = POINT{least.cx, least.cy};
}

void moveWindowTo(HWND window, const layout::Rect& place) {
    RECT now{};
    ::GetWindowRect(window, &now);
    if (now.left != place.left || now.top != place.top || now.right - now.left != place.width ||
        now.bottom - now.top != place.height) {
        ::SetWindowPos(window, nullptr, place.left, place.top, place.width, place.height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

SIZE mainFrameFor(HWND window, int clientWidth, int clientHeight, int dpi) {
    RECT outer{};
    RECT inner{};
    // Maximised or minimised frames differ from the normal one, and a client width of zero gives
    // no usable measure. For example, outer 816 wide and client 800 means a 16-pixel frame, so a
    // client of 1000 gives 1016.
    if (window != nullptr && !::IsZoomed(window) && !::IsIconic(window) &&
        ::GetWindowRect(window, &outer) && ::GetClientRect(window, &inner) && inner.right > 0) {
        return SIZE{clientWidth + (outer.right - outer.left) - inner.right,
                    clientHeight + (outer.bottom - outer.top) - inner.bottom};
    }
    return frameAround(clientWidth, clientHeight, kMainWindowStyle, dpi);
}

layout::Rect mainOpeningPlace(HWND window, int dpi,
                              const std::optional<Program::WindowSize>& remembered) {
    MONITORINFO primary{};
    primary.cbSize = sizeof(primary);
    ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary);
    const RECT& screen = primary.rcMonitor;
    const RECT& work = primary.rcWork;
    int clientWidth = scaled(layout::kClientWidth, dpi);
    int clientHeight = scaled(layout::kClientHeight, dpi);
    const int leastClientHeight = scaled(layout::kLeastClientHeight, dpi);
    // A remembered width never goes below the drawn width, and a remembered height never goes
    // below the least height.
    if (remembered) {
        clientWidth = std::max(clientWidth, scaled(remembered->width, dpi));
        clientHeight = std::max(leastClientHeight, scaled(remembered->height, dpi));
    }
    const SIZE frame = mainFrameFor(window, clientWidth, clientHeight, dpi);
    const layout::Rect place = layout::openingPlace(
        frame.cx, frame.cy,
        {screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top},
        {work.left, work.top, work.right - work.left, work.bottom - work.top});
    // The cut is how much taller the frame is than the opening place, capped at the client's
    // height above the least. For example, a frame of 900, a place of 800, a client of 850 and a
    // least of 600 give min(100, 250) = 100, so the height is 800.
    const int cut =
        std::max(0, std::min<int>(frame.cy - place.height, clientHeight - leastClientHeight));
    return {place.left, place.top, place.width, frame.cy - cut};
}

RECT placeForNewDpi(HWND window, const RECT& suggested, int dpi) {
    const RECT work = workAreaOf(window);
    const int listHeight = layout::control(layout::ControlId::ItemList).place.height;
    const int height = suggested.bottom - suggested.top;
    // The cut trims what overflows the work area, but never more than the list can lose above
    // kLeastListHeight. For example, at 96 DPI a height of 900, a work area of 800 and a list of
    // 300 with a least of 100 give clamp(100, 0, 200) = 100.
    const int cut = std::clamp<int>(height - (work.bottom - work.top), 0,
                                    scaled(listHeight - layout::kLeastListHeight, dpi));
    const int top = std::max<int>(suggested.top, work.top);
    return {suggested.left, top, suggested.right, top + height - cut};
}

std::optional<Program::WindowSize> sizeLeftAt(HWND window, int dpi) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (!::GetWindowPlacement(window, &placement)) {
        return std::nullopt;
    }
    // A client of 0 by 0 gives the frame's thickness alone. For example, a normal width of 1216
    // with a 16-pixel frame at 144 DPI gives MulDiv(1200, 96, 144) = 800.
    const SIZE frame = mainFrameFor(window, 0, 0, dpi);
    const RECT& normal = placement.rcNormalPosition;
    return Program::WindowSize{::MulDiv(normal.right - normal.left - frame.cx, 96, dpi),
                               ::MulDiv(normal.bottom - normal.top - frame.cy, 96, dpi),
                               placement.showCmd == SW_SHOWMAXIMIZED};
}

}  // namespace bestitem::win32
