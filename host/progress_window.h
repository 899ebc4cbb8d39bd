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
//
// The console's close, logoff and shutdown events leave no time to finish a
// row: they call `endAtOnce` at once, with exit 129 (close, as SIGHUP) or 143
// (logoff and shutdown, as SIGTERM).
class InterruptGuard {
  public:
    // Ends the process with `code`; `cause` says why in a few words.
    using EndAtOnce = void (*)(int code, const char* cause);
    explicit InterruptGuard(EndAtOnce endAtOnce = EndGlowhostAtOnce);
    ~InterruptGuard();

    // What the console's Ctrl+C handler does; tests call it directly.
    static void Interrupt();
    // What the console's handler does with any of its events; tests call it
    // directly. Whether the event was handled (else the system's default
    // ends the process).
    static bool ConsoleEvent(DWORD event);
    // Whether Ctrl+C has been pressed while a guard lives.
    static bool Interrupted();
    // Removes the temporary files being written, says why on stderr, and
    // ends glowhost with `code`.
    [[noreturn]] static void EndGlowhostAtOnce(int code, const char* cause);

    // For the whole run, guarded or not: the console's events end glowhost
    // through `endAtOnce` (Ctrl+C outside a guarded render with exit 130),
    // so that no event ends it with a temporary file left behind.
    static void HandleConsoleEventsForTheRun(EndAtOnce endAtOnce = EndGlowhostAtOnce);

    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
};
