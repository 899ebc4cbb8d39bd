// CenterWindow: centres a window over another (or over the work area), and
// keeps it inside the work area of the monitor it lands on.

#include "sdk/custom_controls/controls_internal.h"

#include <algorithm>

namespace {

// Uses the monitor's work area when it can be read, otherwise the primary work area, and as a last
// resort the full primary screen size.
RECT WorkAreaOf(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor != nullptr && GetMonitorInfoA(monitor, &info) != 0) {
        return info.rcWork;
    }
    RECT work{};
    if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) == 0) {
        work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return work;
}

} // namespace

void CenterWindow(HWND window, HWND parent) {
    RECT own{};
    if (window == nullptr || GetWindowRect(window, &own) == 0) {
        return;
    }
    const LONG width = own.right - own.left;
    const LONG height = own.bottom - own.top;
    RECT over{};
    if (parent == nullptr || GetWindowRect(parent, &over) == 0) {
        over = WorkAreaOf(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY));
    }
    // The window is centred on the reference rectangle: over 0..1000, a 300-wide window gets left
    // 350. A window wider than the reference gets a smaller left than the reference's.
    RECT placed{over.left + (over.right - over.left - width) / 2,
                over.top + (over.bottom - over.top - height) / 2, 0, 0};
    placed.right = placed.left + width;
    placed.bottom = placed.top + height;

    const RECT work = WorkAreaOf(MonitorFromRect(&placed, MONITOR_DEFAULTTONEAREST));
    // Clamped to the work area of the monitor nearest the centred spot. When the window is larger
    // than the work area, max runs last, so the left or top edge stays visible.
    POINT corner{std::max(work.left, std::min(placed.left, work.right - width)),
                 std::max(work.top, std::min(placed.top, work.bottom - height))};
    if ((GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) != 0) {
        // A child window is placed in its parent's client coordinates, so the screen corner is
        // converted first.
        ScreenToClient(GetParent(window), &corner);
    }
    SetWindowPos(window, nullptr, static_cast<int>(corner.x), static_cast<int>(corner.y), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
