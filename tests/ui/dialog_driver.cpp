/*
 * Runs a list of steps from a thread timer while a modal dialog's own message loop is pumping, so
 * a test can act on dialogs that block the calling code. The constructor starts the timer and
 * registers the driver in a map keyed by timer id. Each tick looks the driver up and calls
 * RunNext, which tries the current step and advances only when the step returns true. Free helpers
 * build steps that find a dialog by caption and post user input to it.
 */
#include "dialog_driver.h"

#include <map>

namespace {

constexpr UINT TICK_MS = 15;
constexpr int GIVE_UP_TICKS = 600; // about nine seconds

// Thread timers get their id from the system, and the timer callback receives no user data, so
// this map is how Tick gets back to its driver; the constructor adds the entry and the destructor
// removes it.
std::map<UINT_PTR, DialogDriver*>& Drivers() {
    static std::map<UINT_PTR, DialogDriver*> drivers;
    return drivers;
}

struct Search {
    std::string caption;
    HWND found;
};

// Stops the enumeration at the first visible window of the standard dialog class whose caption
// equals the searched one exactly.
BOOL CALLBACK MatchDialog(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    char className[32] = {};
    char caption[256] = {};
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, caption, sizeof caption);
    if (std::string(className) == "#32770" && search->caption == caption &&
        IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK EndEveryDialog(HWND window, LPARAM) {
    char className[32] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::string(className) == "#32770") {
        EndDialog(window, -1);
    }
    return TRUE;
}

} // namespace

DialogDriver::DialogDriver(std::vector<Step> steps) : steps_(std::move(steps)) {
    timer_ = SetTimer(nullptr, 0, TICK_MS, &DialogDriver::Tick);
    Drivers()[timer_] = this;
}

DialogDriver::~DialogDriver() {
    KillTimer(nullptr, timer_);
    Drivers().erase(timer_);
}

void CALLBACK DialogDriver::Tick(HWND, UINT, UINT_PTR timer, DWORD) {
    const auto found = Drivers().find(timer);
    if (found != Drivers().end()) {
        found->second->RunNext();
    }
}

void DialogDriver::RunNext() {
    if (running_) {
        return; // a step that runs a nested loop must not be entered again
    }
    if (next_ >= steps_.size()) {
        return;
    }
    // Every tick counts, whether its step succeeded or not, so the 600 ticks are a budget for all
    // steps together; past it, each further tick ends the thread's dialogs with -1 again, so every
    // modal loop returns.
    if (++ticks_ > GIVE_UP_TICKS) {
        timedOut_ = true;
        EnumThreadWindows(GetCurrentThreadId(), EndEveryDialog, 0);
        return;
    }
    running_ = true;
    if (steps_[next_]()) {
        ++next_;
    }
    running_ = false;
}

HWND FindDialog(const std::string& caption) {
    Search search{caption, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

DialogDriver::Step OnDialog(const std::string& caption, std::function<void(HWND)> action) {
    return [caption, action]() {
        HWND dialog = FindDialog(caption);
        if (dialog == nullptr) {
            return false;
        }
        action(dialog);
        return true;
    };
}

DialogDriver::Step UntilClosed(const std::string& caption) {
    return [caption]() { return FindDialog(caption) == nullptr; };
}

void PostClick(HWND dialog, int id) {
    PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void PostKey(HWND dialog, WPARAM key) {
    HWND focus = GetFocus();
    // The keys go to the focused control only when it lies inside this dialog, and otherwise to
    // the dialog window itself.
    HWND target = focus != nullptr && IsChild(dialog, focus) ? focus : dialog;
    PostMessageA(target, WM_KEYDOWN, key, 0);
    // This lParam sets the previous-state and transition bits, as a real key release carries them.
    PostMessageA(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000000u));
}

void PostCloseBox(HWND dialog) {
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}
