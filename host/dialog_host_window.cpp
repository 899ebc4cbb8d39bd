#include "host/dialog_host_window.h"

#include "host/host_error.h"

namespace {

constexpr char WINDOW_CLASS[] = "GlowHostMain";

bool HasDisplay() {
    // Wine without an X display has no desktop to put windows on.
    HDC screen = GetDC(nullptr);
    const bool usable = screen != nullptr && GetDeviceCaps(screen, HORZRES) > 0;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return usable;
}

} // namespace

DialogHostWindow::DialogHostWindow(const std::string& title) {
    if (!HasDisplay()) {
        throw HostError(EXIT_NO_DISPLAY, "no display to show the dialog on (is DISPLAY set?)");
    }
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // the standard arrow
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    windowClass.lpszClassName = WINDOW_CLASS;
    RegisterClassA(&windowClass); // fails quietly when already registered
    window_ =
        CreateWindowA(WINDOW_CLASS, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                      CW_USEDEFAULT, 640, 480, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window_ == nullptr) {
        throw HostError(EXIT_NO_DISPLAY, "no display to open the dialog on (is DISPLAY set?)");
    }
}

DialogHostWindow::~DialogHostWindow() {
    DestroyWindow(window_);
}
