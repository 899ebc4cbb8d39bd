#pragma once

#include "sdk/host_window.h"

#include <cstdint>
#include <functional>
#include <vector>

// A progress window for tests: records every message it gets, and sets the
// abort flag when asked after the progress report of a chosen row. On Windows
// it is a real (message-only) window reached through SendMessageA.
class RecordingWindow {
  public:
    struct Message {
        unsigned int message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };

    RecordingWindow();
    ~RecordingWindow();
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    HWND Handle() const { return handle_; }

    // Sets the abort flag at the abort query that follows the progress report of `row`.
    void AbortAtRow(int row) { abortRow_ = row; }
    // Runs `action` on every progress report, with the row reported.
    void OnProgress(std::function<void(int row)> action) { onProgress_ = std::move(action); }

    const std::vector<Message>& Messages() const { return messages_; }

    // Called by the window's message handler.
    std::intptr_t Receive(unsigned int message, std::uintptr_t wParam, std::intptr_t lParam);

  private:
    HWND handle_{};
    std::vector<Message> messages_;
    int abortRow_ = -1;
    int lastProgressRow_ = -1;
    std::function<void(int)> onProgress_;
#ifndef _WIN32
    class Stand;
    Stand* stand_ = nullptr;
#endif
};
