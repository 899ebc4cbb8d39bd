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

// Makes Ctrl+C (and Ctrl+Break) ask every progress window to abort instead of
// ending the process, for as long as the guard lives: each render in progress,
// on whichever thread, stops at its next row. One row can take long with
// extreme settings, so a second Ctrl+C calls `endAtOnce`, which by default
// says so and ends glowhost with exit 130, before anything is written.
class InterruptGuard {
  public:
    using EndAtOnce = void (*)();
    explicit InterruptGuard(EndAtOnce endAtOnce = EndGlowhostAtOnce);
    ~InterruptGuard();

    // What the console's Ctrl+C handler does; tests call it directly.
    static void Interrupt();
    // Whether Ctrl+C has been pressed while a guard lives.
    static bool Interrupted();
    static void EndGlowhostAtOnce();

    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
};
