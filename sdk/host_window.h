#pragma once

// The window that the host hands to a filter for progress reports. On Windows
// it is a real HWND and messages go through SendMessageA. Elsewhere a window is
// the least object that can answer a message, so that the platform-free code
// and its tests keep the same calls.

#ifdef _WIN32
#include "sdk/win32.h"
#else
#include <cstdint>

using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

class HostWindow {
  public:
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

  protected:
    ~HostWindow() = default;
};

using HWND = HostWindow*;

// Synchronous delivery, as on Windows: returns once the window has answered.
inline LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return window != nullptr ? window->OnMessage(message, wParam, lParam) : 0;
}
#endif
