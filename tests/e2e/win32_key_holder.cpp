// Another Windows program that holds F5 as its hot key, in a small window of its
// own titled "key holder". Pressing "u" in that window lets the key go (the
// title then says so); the window stays, to have the focus while F5 is pressed.
#include <windows.h>

#include <cstdio>

namespace {

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && wParam == 'U') {
        ::UnregisterHotKey(window, 1);
        ::SetWindowTextW(window, L"key holder released");
        std::printf("released\n");
        std::fflush(stdout);
        return 0;
    }
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"KeyHolder";
    ::RegisterClassW(&windowClass);
    HWND window =
        ::CreateWindowExW(0, L"KeyHolder", L"key holder", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                          220, 120, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!::RegisterHotKey(window, 1, 0, VK_F5)) {
        std::printf("cannot hold F5\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
