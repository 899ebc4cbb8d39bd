#include "host/progress_window.h"

#include "host/atomic_file.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace {

constexpr char WINDOW_CLASS[] = "GlowHostProgress";
constexpr UINT PROGRESS_MESSAGE = 1056;
constexpr UINT CHECK_ABORT_MESSAGE = 1057;
constexpr int BAR_WIDTH = 40;

LRESULT CALLBACK ProgressWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        InterruptGuard::Interrupt();
        return TRUE;
    }
    return FALSE;
}

} // namespace

ProgressWindow::ProgressWindow(bool showBar) : showBar_(showBar) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ProgressWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = WINDOW_CLASS;
    RegisterClassA(&windowClass); // fails quietly when already registered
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
    interrupted = false;
    endGuardedRender = endAtOnce;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

InterruptGuard::~InterruptGuard() {
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    endGuardedRender = nullptr;
}

void InterruptGuard::Interrupt() {
    const EndAtOnce end = endGuardedRender.load();
    if (interrupted.exchange(true) && end != nullptr) {
        end();
    }
}

bool InterruptGuard::Interrupted() {
    return endGuardedRender.load() != nullptr && interrupted;
}

void InterruptGuard::EndGlowhostAtOnce() {
    RemoveUnfinishedFilesForExit();
    std::fputs("\nglowhost: interrupted again; the frames in progress are not written\n", stderr);
    std::fflush(stderr);
    ExitProcess(130);
}
