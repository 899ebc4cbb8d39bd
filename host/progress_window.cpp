/*
 * Gives the filter a message-only window whose progress and abort messages reach the
 * ProgressWindow stored in the window's user data. It also runs the console control handler, which
 * turns Ctrl+C, close, logoff and shutdown into either an abort or an immediate exit. The handler
 * runs on a system thread, so it shares only atomics with the windows: the interrupted flag and
 * the two exit callbacks. A live InterruptGuard sets endGuardedRender, which makes Ctrl+C set the
 * flag that abort queries read. Otherwise endUnguarded, once set by HandleConsoleEventsForTheRun,
 * ends the process directly.
 */
#include "host/progress_window.h"

#include "host/atomic_file.h"
#include "host/host_error.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace {

constexpr char WINDOW_CLASS[] = "GlowHostProgress";
constexpr UINT PROGRESS_MESSAGE = 1056;
constexpr UINT CHECK_ABORT_MESSAGE = 1057;
constexpr int BAR_WIDTH = 40;

LRESULT CALLBACK ProgressWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before the constructor stores `this`, and messages of any other kind,
    // go to DefWindowProcA.
    auto* progress = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (progress != nullptr && (message == PROGRESS_MESSAGE || message == CHECK_ABORT_MESSAGE)) {
        return progress->Receive(message, wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Ctrl+C arrives on a thread of its own; the flag carries it to the window.
std::atomic<bool> interrupted{false};

// Renders are guarded while this is set: every progress window then stops its
// render at the next abort query once Ctrl+C has been pressed.
std::atomic<InterruptGuard::EndAtOnce> endGuardedRender{nullptr};

// How the console's events end glowhost while no render is guarded; none
// until the run asks for it.
std::atomic<InterruptGuard::EndAtOnce> endUnguarded{nullptr};

BOOL WINAPI OnConsoleControl(DWORD event) {
    return InterruptGuard::ConsoleEvent(event) ? TRUE : FALSE;
}

} // namespace

ProgressWindow::ProgressWindow(bool showBar) : showBar_(showBar) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ProgressWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = WINDOW_CLASS;
    RegisterClassA(&windowClass); // fails quietly when already registered
    // HWND_MESSAGE makes an invisible window that only receives messages, so its position and size
    // are zero.
    window_ = CreateWindowA(WINDOW_CLASS, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            windowClass.hInstance, nullptr);
    if (window_ != nullptr) {
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
}

ProgressWindow::~ProgressWindow() {
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
    // Ends the bar's line only when a bar was drawn, so that later stderr output starts on a new
    // line.
    if (showBar_ && shownPercent_ >= 0) {
        std::fputc('\n', stderr);
    }
}

void ProgressWindow::RequestAbort() {
    abortRequested_ = true;
}

LRESULT ProgressWindow::Receive(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == PROGRESS_MESSAGE) {
        DrawBar(static_cast<int>(wParam), static_cast<int>(lParam));
    } else if (message == CHECK_ABORT_MESSAGE && lParam != 0) {
        // lParam points at the filter's 32-bit abort flag. Ctrl+C counts only while a guard lives,
        // and once aborted_ is set it stays set.
        if (abortRequested_ || (endGuardedRender.load() != nullptr && interrupted)) {
            *reinterpret_cast<std::int32_t*>(lParam) = 1;
            aborted_ = true;
        }
    }
    return 0;
}

void ProgressWindow::DrawBar(int row, int lastRow) {
    if (!showBar_) {
        return;
    }
    // Row 30 of 120 gives 25%, with 10 of 40 marks filled; a lastRow of 0 shows 100%. The bar is
    // redrawn in place, through the carriage return, only when the percent changes.
    const int percent = lastRow > 0 ? (100 * row) / lastRow : 100;
    if (percent == shownPercent_) {
        return;
    }
    shownPercent_ = percent;
    char bar[BAR_WIDTH + 1];
    const int filled = percent * BAR_WIDTH / 100;
    for (int i = 0; i < BAR_WIDTH; ++i) {
        bar[i] = i < filled ? '#' : '.';
    }
    bar[BAR_WIDTH] = '\0';
    std::fprintf(stderr, "\rRendering [%s] %3d%%", bar, percent);
    std::fflush(stderr);
}

InterruptGuard::InterruptGuard(EndAtOnce endAtOnce) {
    // Clears a Ctrl+C left over from an earlier guard, so that it does not abort this render.
    interrupted = false;
    endGuardedRender = endAtOnce;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

InterruptGuard::~InterruptGuard() {
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    // Afterwards Interrupted() is false and abort queries ignore the flag.
    endGuardedRender = nullptr;
}

void InterruptGuard::Interrupt() {
    const EndAtOnce end = endGuardedRender.load();
    // exchange returns the earlier value: the first press only sets the flag, and a second press
    // during the same guard ends the process.
    if (interrupted.exchange(true) && end != nullptr) {
        end(EXIT_ABORTED, "interrupted again");
    }
}

bool InterruptGuard::ConsoleEvent(DWORD event) {
    const EndAtOnce guarded = endGuardedRender.load();
    const EndAtOnce end = guarded != nullptr ? guarded : endUnguarded.load();
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        // A live guard takes precedence. Returning false passes the event on to the next handler,
        // which by default ends the process.
        if (guarded != nullptr) {
            Interrupt();
            return true;
        }
        if (end != nullptr) {
            end(EXIT_ABORTED, "interrupted");
            return true;
        }
        return false;
    case CTRL_CLOSE_EVENT:
        if (end != nullptr) {
            end(EXIT_HANGUP, "the console closed");
            return true;
        }
        return false;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        if (end != nullptr) {
            end(EXIT_TERMINATED, event == CTRL_LOGOFF_EVENT ? "logoff" : "shutdown");
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool InterruptGuard::Interrupted() {
    return endGuardedRender.load() != nullptr && interrupted;
}

void InterruptGuard::EndGlowhostAtOnce(int code, const char* cause) {
    // ExitProcess unwinds no stacks, so the temporary files must be removed here, before it is
    // called.
    RemoveUnfinishedFilesForExit();
    std::fprintf(stderr, "\nglowhost: %s; the frames in progress are not written\n", cause);
    std::fflush(stderr);
    ExitProcess(static_cast<UINT>(code));
}

void InterruptGuard::HandleConsoleEventsForTheRun(EndAtOnce endAtOnce) {
    endUnguarded = endAtOnce;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}
