#pragma once

// Shared plumbing of the custom-control window classes: the SDK's module
// handle, class registration, the count of handed-out interfaces, the state
// pointer kept in each control's window extra bytes, and notifications.

#include "sdk/custom_controls.h"

#include <cstdint>
#include <optional>

namespace hostsdk::controls {

// The SDK DLL's own module handle; its window classes are registered with it.
HINSTANCE SdkInstance();

// Registers one window class of the SDK as a global class, unless a class of
// that name is already known to the SDK's module. True when the class exists.
bool RegisterControlClass(const char* name, WNDPROC procedure, UINT style, LPCSTR cursor);

// Registration of each class; each is harmless when repeated.
bool RegisterCustEditClass();
bool RegisterSpinnerClass();
bool RegisterColorSwatchClass();
bool RegisterCustButtonClass();
bool RegisterFlyOffClass();

// The count behind OutstandingControlInterfaces().
void CountInterfaceHandedOut();
void CountInterfaceGivenBack();

// True when `window` belongs to the class whose window procedure is `procedure`
// (even if the window itself has been subclassed since).
bool IsWindowOfClass(HWND window, WNDPROC procedure);

// Each control keeps a pointer to its state in its first window extra bytes.
constexpr int STATE_EXTRA_BYTES = static_cast<int>(sizeof(LONG_PTR));

template <typename State> State* StateOf(HWND window) {
    return reinterpret_cast<State*>(GetWindowLongPtrA(window, 0));
}

inline void SetStateOf(HWND window, void* state) {
    SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(state));
}

// MAKEWPARAM without the macro's casts.
constexpr WPARAM MakeWParam(int low, int high) {
    return static_cast<WPARAM>((static_cast<std::uint32_t>(low) & 0xFFFFu) |
                               ((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16));
}

// Mouse position from the lParam of a mouse message (signed, client pixels).
inline POINT MousePoint(LPARAM lParam) {
    const auto bits = static_cast<std::uint32_t>(lParam);
    return POINT{static_cast<std::int16_t>(bits & 0xFFFFu),
                 static_cast<std::int16_t>((bits >> 16) & 0xFFFFu)};
}

// Sends WM_COMMAND(MAKEWPARAM(control id, code), control) to the control's
// parent. Callers must not touch the control's state afterwards: the parent
// may destroy the control in its handler.
void SendCommandToParent(HWND control, int code);

// Runs the body of a window procedure; an exception turns into `fallback`.
template <typename Body> LRESULT Guarded(LRESULT fallback, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

// The window procedure of a control whose state, a `Control` made from the
// window, lives from WM_NCCREATE to WM_NCDESTROY and handles every message
// in between through Control::Handle.
template <typename Control>
LRESULT CALLBACK OwnedControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        return Guarded(FALSE, [&]() -> LRESULT {
            SetStateOf(window, new Control(window));
            return DefWindowProcA(window, message, wParam, lParam);
        });
    }
    auto* control = StateOf<Control>(window);
    if (message == WM_NCDESTROY) {
        SetStateOf(window, nullptr);
        delete control;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (control == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return Guarded(0, [&] { return control->Handle(message, wParam, lParam); });
}

} // namespace hostsdk::controls
