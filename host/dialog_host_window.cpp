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

// Under Wine the X display is the one that DISPLAY names: without it there is
// none to wait for. With it, a display that another program has just let go
// of can refuse windows for a moment.
bool DisplayNamed() {
    char name[2];
    return GetEnvironmentVariableA("DISPLAY", name, sizeof name) > 0;
}

constexpr DWORD DISPLAY_WAIT_MS = 5000;
constexpr DWORD DISPLAY_RETRY_MS = 100;

} // namespace

DialogHostWindow::DialogHostWindow(const std::string& title) {
    // A display that is named but not ready yet is waited for; one that is
    // not there at all is reported at once.
    for (DWORD waited = 0; !HasDisplay(); waited += DISPLAY_RETRY_MS) {
        if (!DisplayNamed() || waited >= DISPLAY_WAIT_MS) {
            throw HostError(EXIT_NO_DISPLAY, "no display to show the dialog on (is DISPLAY set?)");
        }
        Sleep(DISPLAY_RETRY_MS);
    }
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // the standard arrow
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    windowClass.lpszClassName = WINDOW_CLASS;
    RegisterClassA(&windowClass); // fails quietly when already registered
    for (DWORD waited = 0;; waited += DISPLAY_RETRY_MS) {
        window_ = CreateWindowA(WINDOW_CLASS, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
        if (window_ != nullptr) {
            break;
        }
        if (!DisplayNamed() || waited >= DISPLAY_WAIT_MS) {
            throw HostError(EXIT_NO_DISPLAY, "no display to open the dialog on (is DISPLAY set?)");
        }
        Sleep(DISPLAY_RETRY_MS);
    }
}

DialogHostWindow::~DialogHostWindow() {
    DestroyWindow(window_);
}
