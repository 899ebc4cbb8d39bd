// The fly-off popup: one cell per entry in a grid below its button. A click on
// a cell (or CC_FLYOFF_PICK, or Enter on the highlighted cell) picks that
// entry; Escape, a click outside or losing the mouse capture closes the popup.
// Like a drop-down list, the popup is never activated: it holds the mouse
// capture, and a message hook of its thread hands it the keyboard input while
// it is open.

#include "sdk/custom_controls/fly_off.h"

#include "sdk/custom_controls/cust_button.h"
#include "sdk/custom_controls/gdi_helpers.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace hostsdk::controls {

namespace {

// With no image size given, a cell is 16 + 2 × 3 = 22 pixels square, and the grid has a 2-pixel
// margin all round.
constexpr int CELL_PADDING = 3;
constexpr int MARGIN = 2;
constexpr int SMALLEST_IMAGE = 16;
constexpr DWORD POPUP_STYLE = WS_POPUP | WS_BORDER;
// A topmost tool window keeps the popup above the program and out of the taskbar.
constexpr DWORD POPUP_EX_STYLE = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

// The open popup of this thread, which gets its keyboard input, and the hook
// that routes the input there.
thread_local HWND keyboardPopup = nullptr;
// Both values are per thread, so each thread has at most one hook and one target popup.
thread_local HHOOK keyboardHook = nullptr;

LRESULT CALLBACK RouteKeyboard(int code, WPARAM removal, LPARAM lParam) {
    // Only messages being removed from the queue are retargeted; messages that are only peeked
    // stay as they are. A key message is then dispatched to the popup instead of the focused
    // window.
    if (code == HC_ACTION && removal == PM_REMOVE && keyboardPopup != nullptr) {
        auto* message = reinterpret_cast<MSG*>(lParam);
        if (message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST) {
            message->hwnd = keyboardPopup;
        }
    }
    return CallNextHookEx(keyboardHook, code, removal, lParam);
}

void RouteKeyboardTo(HWND popup) {
    // A newer popup takes over the routing, and the hook is installed only once per thread.
    keyboardPopup = popup;
    if (keyboardHook == nullptr) {
        keyboardHook =
            SetWindowsHookExA(WH_GETMESSAGE, RouteKeyboard, nullptr, GetCurrentThreadId());
    }
}

void StopRoutingKeyboard(HWND popup) {
    // Only the popup that currently receives the keys can stop the routing, so an older popup
    // closing late leaves a newer one's hook in place.
    if (keyboardPopup != popup) {
        return;
    }
    keyboardPopup = nullptr;
    if (keyboardHook != nullptr) {
        UnhookWindowsHookEx(keyboardHook);
        keyboardHook = nullptr;
    }
}

class FlyOffPopup {
  public:
    explicit FlyOffPopup(FlyOffContent content) : content_(std::move(content)) {
        // The columns are clamped to between 1 and the entry count. With 3 entries, 5 columns
        // become 3, and 0 become 1.
        content_.columns = std::clamp(content_.columns, 1, std::max(1, static_cast<int>(Count())));
        // Keyboard movement starts from the current entry.
        hover_ = content_.current;
    }

    // The popup window takes ownership once it has been made.
    bool owned = false;
    HWND window = nullptr;

    SIZE ClientSize() const {
        // The row count rounds up: 7 entries in 3 columns give 3 rows. With 22-pixel cells this
        // gives 3 × 22 + 4 = 70 by 70 pixels.
        const int rows = (Count() + content_.columns - 1) / content_.columns;
        return SIZE{content_.columns * CellWidth() + 2 * MARGIN, rows * CellHeight() + 2 * MARGIN};
    }

    HWND Button() const { return content_.button; }

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    int Count() const { return static_cast<int>(content_.entries.size()); }
    int CellWidth() const { return std::max(content_.width, SMALLEST_IMAGE) + 2 * CELL_PADDING; }
    int CellHeight() const { return std::max(content_.height, SMALLEST_IMAGE) + 2 * CELL_PADDING; }
    RECT CellBox(int index) const {
        // Cells run left to right and then down. Index 4 in 3 columns is column 1, row 1, at left
        // 2 + 22 = 24 and top 24.
        const int left = MARGIN + (index % content_.columns) * CellWidth();
        const int top = MARGIN + (index / content_.columns) * CellHeight();
        return RECT{left, top, left + CellWidth(), top + CellHeight()};
    }
    int CellAt(POINT point) const {
        for (int index = 0; index < Count(); ++index) {
            const RECT box = CellBox(index);
            if (PtInRect(&box, point) != 0) {
                return index;
            }
        }
        // Points in the margin or in the empty slots of the last row give -1.
        return -1;
    }

    void Hover(int index);
    void MoveHover(int step);
    void Paint(HDC paint, const RECT& client) const;
    void Close();
    void Pick(int index);

    FlyOffContent content_;
    int hover_ = -1;
    bool closing_ = false;
};

void FlyOffPopup::Paint(HDC paint, const RECT& client) const {
    FillSolid(paint, client, GetSysColor(COLOR_BTNFACE));
    for (int index = 0; index < Count(); ++index) {
        RECT box = CellBox(index);
        // The current entry is drawn sunken on a highlight. The hover frame shows only on other
        // cells.
        if (index == content_.current) {
            FillSolid(paint, box, GetSysColor(COLOR_BTNHIGHLIGHT));
            DrawEdge(paint, &box, BDR_SUNKENOUTER, BF_RECT);
        } else if (index == hover_) {
            DrawEdge(paint, &box, BDR_RAISEDINNER, BF_RECT);
        }
        const FlyOffEntry& entry = content_.entries[static_cast<std::size_t>(index)];
        const int left = static_cast<int>(box.left) + (CellWidth() - content_.width) / 2;
        const int top = static_cast<int>(box.top) + (CellHeight() - content_.height) / 2;
        if (content_.images != nullptr && entry.normalImage >= 0) {
            ImageList_Draw(content_.images, entry.normalImage, paint, left, top, ILD_NORMAL);
        } else if (entry.icon != nullptr) {
            // Icons are drawn square, at the content width or else 16 pixels.
            const int size = content_.width > 0 ? content_.width : SMALLEST_IMAGE;
            DrawIconEx(paint, static_cast<int>(box.left) + (CellWidth() - size) / 2,
                       static_cast<int>(box.top) + (CellHeight() - size) / 2, entry.icon, size,
                       size, 0, nullptr, DI_NORMAL);
        }
    }
}

void FlyOffPopup::Hover(int index) {
    if (index != hover_) {
        hover_ = index;
        InvalidateRect(window, nullptr, FALSE);
    }
}

void FlyOffPopup::MoveHover(int step) {
    const int from = hover_ >= 0 ? hover_ : content_.current;
    // Movement stops at the ends. With 7 entries in 3 columns and hover at 5, Down asks for 8 and
    // lands on 6.
    Hover(std::clamp(from + step, 0, Count() - 1));
}

// Destroys the window, and with it this popup: callers return at once.
void FlyOffPopup::Close() {
    // DestroyWindow leads here again through the WM_DESTROY capture release and WM_CAPTURECHANGED.
    // closing_ keeps that from destroying twice.
    if (!closing_) {
        closing_ = true;
        DestroyWindow(window);
    }
}

// Closes the popup, then tells the button; callers return at once.
void FlyOffPopup::Pick(int index) {
    if (closing_) {
        return;
    }
    // The button handle is copied because Close deletes this popup. The button is then looked up
    // again, so a button already destroyed is skipped.
    const HWND button = content_.button;
    Close();
    if (CustButton* state = CustButtonOf(button); state != nullptr) {
        state->FlyOffPicked(index);
    }
}

LRESULT FlyOffPopup::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const auto painted = PaintMessage(
            window, message, wParam, [this](HDC dc, const RECT& client) { Paint(dc, client); })) {
        return *painted;
    }
    switch (message) {
    case WM_MOUSEMOVE:
        // Moving over the margin gives -1, which clears the hover frame.
        Hover(CellAt(MousePoint(lParam)));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        const POINT point = MousePoint(lParam);
        RECT client{};
        GetClientRect(window, &client);
        // With the capture held, a click anywhere arrives here. A point outside the client area
        // closes the popup.
        if (PtInRect(&client, point) == 0) {
            Close();
        } else {
            Hover(CellAt(point));
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        // A release over a cell picks it, also at the end of the press that
        // opened the popup; elsewhere it does nothing.
        const int index = CellAt(MousePoint(lParam));
        if (index >= 0) {
            Pick(index);
        }
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_ESCAPE:
            Close();
            return 0;
        case VK_LEFT:
            MoveHover(-1);
            return 0;
        case VK_RIGHT:
            MoveHover(1);
            return 0;
        case VK_UP:
            MoveHover(-content_.columns);
            return 0;
        case VK_DOWN:
            MoveHover(content_.columns);
            return 0;
        case VK_RETURN:
        case VK_SPACE:
            // With nothing hovered, Enter or Space picks the current entry again.
            Pick(hover_ >= 0 ? hover_ : content_.current);
            return 0;
        default:
            // All other keys are swallowed, so while the popup is open they never reach the
            // focused window.
            return 0;
        }
    case WM_MOUSEACTIVATE:
        // The popup is never activated, so the active window and focus stay where they were.
        return MA_NOACTIVATE;
    case WM_CAPTURECHANGED:
        // Another window took the mouse (or the user switched programs).
        if (reinterpret_cast<HWND>(lParam) != window) {
            Close();
        }
        return 0;
    case WM_DESTROY:
        // WM_DESTROY can also come from the owner being destroyed. Setting closing_ makes any
        // later Close or Pick do nothing, and routing and capture are given back.
        closing_ = true;
        StopRoutingKeyboard(window);
        if (GetCapture() == window) {
            ReleaseCapture();
        }
        return 0;
    case WM_CLOSE:
        Close();
        return 0;
    case CC_FLYOFF_PICK:
        // wParam is unsigned, so a negative index cannot pass. TRUE reports that a pick was made.
        if (wParam < content_.entries.size()) {
            Pick(static_cast<int>(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK FlyOffProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        auto* popup = static_cast<FlyOffPopup*>(create->lpCreateParams);
        // Without a FlyOffPopup in the create parameters, the window creation fails.
        if (popup == nullptr) {
            return FALSE;
        }
        popup->window = window;
        SetStateOf(window, popup);
        return DefWindowProcA(window, message, wParam, lParam);
    }
    auto* popup = StateOf<FlyOffPopup>(window);
    if (message == WM_NCDESTROY) {
        SetStateOf(window, nullptr);
        // The button hears of the close before the state is freed. A popup is deleted only once
        // the window owns it; before that, the unique_ptr in OpenFlyOffPopup still holds it.
        if (popup != nullptr) {
            if (CustButton* button = CustButtonOf(popup->Button()); button != nullptr) {
                button->FlyOffClosed(window);
            }
            if (popup->owned) {
                delete popup;
            }
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (popup == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return Guarded(0, [&] { return popup->Handle(message, wParam, lParam); });
}

// The work area of the monitor nearest to `box`.
RECT WorkAreaNear(const RECT& box) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // If the monitor query fails, the primary work area is used.
    if (GetMonitorInfoA(MonitorFromRect(&box, MONITOR_DEFAULTTONEAREST), &monitor) != 0) {
        return monitor.rcWork;
    }
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

} // namespace

bool RegisterFlyOffClass() {
    // CS_DROPSHADOW gives the popup a shadow, as menus have.
    return RegisterControlClass(FLYOFF_CLASS_NAME, FlyOffProc, CS_DROPSHADOW, IDC_ARROW);
}

HWND OpenFlyOffPopup(FlyOffContent content) {
    const HWND button = content.button;
    auto popup = std::make_unique<FlyOffPopup>(std::move(content));
    const SIZE client = popup->ClientSize();
    RECT frame{0, 0, client.cx, client.cy};
    // The window size is worked out from the client size using the same styles the window is
    // created with.
    AdjustWindowRectEx(&frame, POPUP_STYLE, FALSE, POPUP_EX_STYLE);
    const int width = static_cast<int>(frame.right - frame.left);
    const int height = static_cast<int>(frame.bottom - frame.top);

    RECT below{};
    GetWindowRect(button, &below);
    const RECT work = WorkAreaNear(below);
    LONG top = below.bottom;
    // The popup opens below the button unless it would pass the work-area bottom and there is room
    // above. With a bottom of 1040, a button spanning 980 to 1000 and a height of 100, 1100 passes
    // 1040 and 880 fits above, so top = 880.
    if (top + height > work.bottom && below.top - height >= work.top) {
        top = below.top - height;
    }
    // The popup aligns with the button's left edge and shifts left to fit the right edge, but
    // never past the work area's left.
    const LONG left = std::max(work.left, std::min(below.left, work.right - width));

    // The owner is the button's top-level window. The popup object reaches FlyOffProc as the
    // create parameter.
    const HWND window =
        CreateWindowExA(POPUP_EX_STYLE, FLYOFF_CLASS_NAME, "", POPUP_STYLE, static_cast<int>(left),
                        static_cast<int>(top), width, height, GetAncestor(button, GA_ROOT), nullptr,
                        SdkInstance(), popup.get());
    if (window == nullptr) {
        return nullptr;
    }
    // Ownership passes to the window only once creation has succeeded. After that, WM_NCDESTROY
    // deletes the popup.
    popup.release()->owned = true;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    RouteKeyboardTo(window);
    // Taking the capture sends clicks outside the popup here, which is how they close it.
    SetCapture(window);
    return window;
}

} // namespace hostsdk::controls
