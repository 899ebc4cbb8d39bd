/*
 * Collects a test's progress messages. Receive logs each one, keeps wParam of message 1056 as the
 * last reported row, and on message 1057 writes 1 through lParam while that row is the abort row.
 * On Windows, a registered message-only window passes only those two messages to Receive.
 * Elsewhere, a Stand owned by the recorder serves as the handle and passes every message on.
 */
#include "recording_window.h"

#include <cstdint>

std::intptr_t RecordingWindow::Receive(unsigned int message, std::uintptr_t wParam,
                                       std::intptr_t lParam) {
    messages_.push_back(Message{message, wParam, lParam});
    if (message == 1056) {
        lastProgressRow_ = static_cast<int>(wParam);
        // The row is stored before the callback runs, so the callback sees the same row it is
        // given.
        if (onProgress_) {
            onProgress_(lastProgressRow_);
        }
    } else if (message == 1057 && lastProgressRow_ == abortRow_ && lParam != 0) {
        *reinterpret_cast<std::int32_t*>(lParam) = 1;
    }
    return 0;
}

#ifdef _WIN32

namespace {
constexpr char WINDOW_CLASS[] = "FlareVaneTestRecordingWindow";

LRESULT CALLBACK RecordingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The user data stays null until the constructor stores this, so messages sent during creation
    // go to DefWindowProcA.
    auto* recorder = reinterpret_cast<RecordingWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (recorder != nullptr && (message == 1056 || message == 1057)) {
        return recorder->Receive(message, wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
} // namespace

RecordingWindow::RecordingWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = RecordingWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = WINDOW_CLASS;
    RegisterClassA(&windowClass); // fails quietly once the class exists
    handle_ = CreateWindowA(WINDOW_CLASS, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            windowClass.hInstance, nullptr);
    SetWindowLongPtrA(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

RecordingWindow::~RecordingWindow() {
    DestroyWindow(handle_);
}

#else

class RecordingWindow::Stand : public HostWindow {
  public:
    explicit Stand(RecordingWindow& owner) : owner_(owner) {}
    virtual ~Stand() = default;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        return owner_.Receive(message, wParam, lParam);
    }

  private:
    RecordingWindow& owner_;
};

// stand_ is created here and deleted in the destructor. The class cannot be copied, so only one
// owner ever deletes it.
RecordingWindow::RecordingWindow() : stand_(new Stand(*this)) {
    handle_ = stand_;
}

RecordingWindow::~RecordingWindow() {
    delete stand_;
}

#endif
