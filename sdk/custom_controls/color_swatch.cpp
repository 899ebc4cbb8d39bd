// ColorSwatch: a sunken rectangle filled with a colour; a click (mouse, Space,
// or BM_CLICK) opens the system colour picker, and a colour picked there
// becomes the swatch's and is reported to the parent with WM_COMMAND.

#include "sdk/custom_controls/color_picker.h"
#include "sdk/custom_controls/controls_internal.h"
#include "sdk/custom_controls/gdi_helpers.h"

#include <string>

namespace hostsdk::controls {

namespace {

// Averages each channel, and is used to fade a disabled swatch toward the button face colour.
COLORREF Blend(COLORREF a, COLORREF b) {
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2,
               (GetBValue(a) + GetBValue(b)) / 2);
}

// Per-window state attached at WM_NCCREATE, which also serves as the IColorSwatch handed out for
// the window.
class ColorSwatch final : public IColorSwatch {
  public:
    explicit ColorSwatch(HWND window) : window_(window) {}
    virtual ~ColorSwatch() = default;
    ColorSwatch(const ColorSwatch&) = delete;
    ColorSwatch& operator=(const ColorSwatch&) = delete;

    COLORREF GetColor() override { return color_; }
    void SetColor(COLORREF color) override {
        color_ = color;
        InvalidateRect(window_, nullptr, FALSE);
    }
    void SetTitle(const char* title) noexcept {
        if (title == nullptr) {
            return;
        }
        try {
            title_ = title;
        } catch (...) {
            title_.clear(); // out of memory: the picker keeps its own caption
        }
    }

    // The window is going away: false while the picker is open, in which case
    // the swatch deletes itself once the picker has closed.
    bool MayDeleteNow() {
        destroyed_ = true;
        return !picking_;
    }

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    void Paint(HDC paint, const RECT& client) const;
    void Pick();

    HWND window_;
    COLORREF color_ = RGB(0, 0, 0);
    std::string title_;
    // True while the modal picker runs, since the picker's message loop can still deliver clicks
    // or destruction to this swatch.
    bool picking_ = false;
    bool destroyed_ = false;
};

void ColorSwatch::Paint(HDC paint, const RECT& client) const {
    RECT inside = client;
    FillSolid(paint, client, GetSysColor(COLOR_BTNFACE));
    // BF_ADJUST shrinks `inside` to the area within the sunken edge, which the colour then fills.
    DrawEdge(paint, &inside, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (IsWindowEnabled(window_) != 0) {
        FillSolid(paint, inside, color_);
    } else {
        FillSolid(paint, inside, Blend(color_, GetSysColor(COLOR_BTNFACE)));
        const OwnedGdiObject hatch(CreateHatchBrush(HS_BDIAGONAL, GetSysColor(COLOR_BTNSHADOW)));
        if (hatch.Get() != nullptr) {
            const int previousMode = SetBkMode(paint, TRANSPARENT);
            FillRect(paint, &inside, static_cast<HBRUSH>(hatch.Get()));
            SetBkMode(paint, previousMode);
        }
    }
    if (GetFocus() == window_) {
        RECT focus = inside;
        InflateRect(&focus, -1, -1);
        DrawFocusRect(paint, &focus);
    }
}

void ColorSwatch::Pick() {
    // A second click while the picker is open would otherwise open another picker on top of it.
    if (picking_ || IsWindowEnabled(window_) == 0) {
        return;
    }
    picking_ = true;
    // The picker is owned by the top-level window, so it is modal to the whole dialog rather than
    // only to the swatch.
    const auto picked = PickColor(GetAncestor(window_, GA_ROOT), color_, title_);
    picking_ = false;
    // The window was destroyed while the picker was open, and its state was kept alive for this
    // return. It is freed here without touching window_ again.
    if (destroyed_) {
        delete this;
        return;
    }
    if (picked.has_value()) {
        color_ = *picked;
        InvalidateRect(window_, nullptr, FALSE);
        // Only a picked colour is reported to the parent; a cancelled picker changes nothing and
        // sends nothing.
        SendCommandToParent(window_, 0);
    }
}

LRESULT ColorSwatch::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // PaintMessage returns a result when it has handled a painting message, which ends handling
    // here. Every other message falls through to the switch.
    if (const auto painted = PaintMessage(
            window_, message, wParam, [this](HDC dc, const RECT& client) { Paint(dc, client); })) {
        return *painted;
    }
    switch (message) {
    case WM_LBUTTONDOWN:
        if (IsWindowEnabled(window_) != 0) {
            // With the capture, the button-up arrives even if it is released outside the swatch,
            // and the pick happens only when it is released inside the client area.
            SetCapture(window_);
        }
        return 0;
    case WM_LBUTTONUP: {
        if (GetCapture() == window_) {
            ReleaseCapture();
        }
        RECT client{};
        GetClientRect(window_, &client);
        if (PtInRect(&client, MousePoint(lParam)) != 0) {
            Pick();
        }
        return 0;
    }
    case WM_KEYDOWN:
        // Bit 30 of lParam is set for auto-repeat, so holding Space opens the picker once.
        if (wParam == VK_SPACE && (lParam & 0x40000000) == 0) {
            Pick();
            return 0;
        }
        break;
    case BM_CLICK:
        Pick();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        // Focus and enabled state change the focus rectangle and the hatched look, so the swatch
        // repaints.
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
}

LRESULT CALLBACK ColorSwatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        return Guarded(FALSE, [&]() -> LRESULT {
            SetStateOf(window, new ColorSwatch(window));
            return DefWindowProcA(window, message, wParam, lParam);
        });
    }
    auto* swatch = StateOf<ColorSwatch>(window);
    if (message == WM_NCDESTROY) {
        // The state is detached first, so no later message finds a freed pointer. If the picker is
        // still open, Pick deletes it instead.
        SetStateOf(window, nullptr);
        if (swatch != nullptr && swatch->MayDeleteNow()) {
            delete swatch;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    // Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, find no state yet.
    if (swatch == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return Guarded(0, [&] { return swatch->Handle(message, wParam, lParam); });
}

} // namespace

bool RegisterColorSwatchClass() {
    return RegisterControlClass(COLORSWATCH_CLASS_NAME, ColorSwatchProc, CS_HREDRAW | CS_VREDRAW,
                                IDC_ARROW);
}

} // namespace hostsdk::controls

IColorSwatch* GetIColorSwatch(HWND control, COLORREF color, const char* title) {
    using namespace hostsdk::controls;
    if (!IsWindowOfClass(control, ColorSwatchProc)) {
        return nullptr;
    }
    auto* swatch = StateOf<ColorSwatch>(control);
    if (swatch == nullptr) {
        return nullptr;
    }
    swatch->SetColor(color);
    swatch->SetTitle(title);
    CountInterfaceHandedOut();
    // The interface is the window's own state, not a new object, so it is valid only while the
    // window exists.
    return swatch;
}

void ReleaseIColorSwatch(IColorSwatch* swatch) {
    // Releasing frees nothing; it only lowers the outstanding count, and a null pointer is not
    // counted.
    if (swatch != nullptr) {
        hostsdk::controls::CountInterfaceGivenBack();
    }
}
