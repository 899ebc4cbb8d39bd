#pragma once

// Test helpers for the custom controls: a parent window that records the
// notifications its children send, message pumping, and reading back the
// pixels a control paints.

#include "sdk/custom_controls.h"

#include <string>
#include <vector>

namespace controls_test {

// One notification received by a parent window or dialog.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Every WM_COMMAND and CC_SPINNER_CHANGE received by TestParent windows and by
// dialogs run with RecordingDialogProc, in order.
std::vector<Received>& Log();

// A visible top-level window to hold controls. Under Wine on a display
// without a window manager, showing and destroying a top-level window takes
// a while, so tests share one (see SharedParent) and remove their children.
class TestParent {
  public:
    TestParent(int width = 420, int height = 300);
    ~TestParent();
    TestParent(const TestParent&) = delete;
    TestParent& operator=(const TestParent&) = delete;

    HWND Handle() const { return window_; }
    // A child window of `className` at client position x, y.
    HWND Add(const char* className, const char* text, DWORD style, int x, int y, int width,
             int height, int id) const;
    // Destroys every child window left.
    void RemoveChildren() const;

  private:
    HWND window_;
};

// The parent window every test uses, made on first use.
TestParent& SharedParent();

// A dialog procedure that records notifications like TestParent does.
INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Handles whatever is queued for this thread.
void PumpMessages();

// The colour of client pixel x, y as the window paints it for WM_PRINTCLIENT.
COLORREF PrintedPixel(HWND window, int x, int y);

// The client area as the window paints it for WM_PRINTCLIENT, row by row.
std::vector<COLORREF> PrintedClient(HWND window, int& width, int& height);

// The window's pixels on screen, the frame included, row by row.
std::vector<COLORREF> ScreenPixels(HWND window, int& width, int& height);

// Writes pixels (row by row, top row first) as a 24-bit BMP file.
bool WriteBmp(const std::string& path, const std::vector<COLORREF>& pixels, int width, int height);

// The window's class name.
std::string ClassOf(HWND window);

// A client point as the lParam of a mouse message.
LPARAM MousePosition(int x, int y);

} // namespace controls_test
