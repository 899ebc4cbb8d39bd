#pragma once

#include "sdk/host_window.h"

#include <functional>
#include <string>
#include <vector>

// Drives modal dialogs from inside their own modal loops. A thread timer
// takes one step per tick; a step returns false to be tried again at the next
// tick (say, until its dialog has opened). Steps that open or close a modal
// dialog must post their messages, so that the tick returns at once.
// If the steps are not done within a few seconds, every dialog of the thread
// is ended and the driver reports the step it was stuck at.
class DialogDriver {
  public:
    using Step = std::function<bool()>;

    explicit DialogDriver(std::vector<Step> steps);
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    bool Finished() const { return next_ == steps_.size() && !timedOut_; }
    std::size_t StepsDone() const { return next_; }

  private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    void RunNext();

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int ticks_ = 0;
    bool timedOut_ = false;
    bool running_ = false;
    UINT_PTR timer_ = 0;
};

// The visible dialog of this thread with this caption, or null.
HWND FindDialog(const std::string& caption);

// A step that waits for the dialog with `caption` and then runs `action` on it.
DialogDriver::Step OnDialog(const std::string& caption, std::function<void(HWND)> action);

// A step that waits until no dialog with `caption` is open any more.
DialogDriver::Step UntilClosed(const std::string& caption);

// Posted user actions.
void PostClick(HWND dialog, int id);   // BM_CLICK on a control
void PostKey(HWND dialog, WPARAM key); // a key press to the focused control
void PostCloseBox(HWND dialog);        // the caption's close box
