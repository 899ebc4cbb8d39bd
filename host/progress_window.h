#pragma once

#include "sdk/host_window.h"

// The window the host hands to the filter's Render: it answers the progress
// report by drawing a bar on the console (when stderr is a terminal), and the
// abort query by setting the filter's abort flag once the user has pressed
// Ctrl+C.
class ProgressWindow {
  public:
    explicit ProgressWindow(bool showBar);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    HWND Handle() const { return window_; }

    // From now on, the next abort query sets the flag.
    void RequestAbort();
    // Whether an abort query has set the flag.
    bool Aborted() const { return aborted_; }

    LRESULT Receive(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    void DrawBar(int row, int lastRow);

    HWND window_ = nullptr;
    bool showBar_;
    bool abortRequested_ = false;
    bool aborted_ = false;
    int shownPercent_ = -1;
};

// Makes Ctrl+C (and Ctrl+Break) ask `window` to abort instead of ending the
// process, for as long as the guard lives.
class InterruptGuard {
  public:
    explicit InterruptGuard(ProgressWindow& window);
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
};
