#pragma once

#include "sdk/host_window.h"

#include <string>

// The host's main window, over which plug-in dialogs open. Creating it is
// also how glowhost finds out that there is a display: without one it throws
// HostError (EXIT_NO_DISPLAY).
class DialogHostWindow {
  public:
    explicit DialogHostWindow(const std::string& title);
    ~DialogHostWindow();
    DialogHostWindow(const DialogHostWindow&) = delete;
    DialogHostWindow& operator=(const DialogHostWindow&) = delete;

    HWND Handle() const { return window_; }

  private:
    HWND window_ = nullptr;
};
