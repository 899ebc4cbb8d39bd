#pragma once

#include <optional>

// Small owners of GDI state for painting code: every object created or
// selected is given back when the owner goes out of scope.

#include "sdk/win32.h"

namespace hostsdk::controls {

// Selects an object into a device context and selects the previous one back.
class ScopedSelect {
  public:
    ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~ScopedSelect() {
        if (previous_ != nullptr) {
            SelectObject(dc_, previous_);
        }
    }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

  private:
    HDC dc_;
    HGDIOBJ previous_;
};

// Owns a GDI object made by the caller (brush, pen, bitmap) and deletes it.
class OwnedGdiObject {
  public:
    explicit OwnedGdiObject(HGDIOBJ object) : object_(object) {}
    ~OwnedGdiObject() {
        if (object_ != nullptr) {
            DeleteObject(object_);
        }
    }
    OwnedGdiObject(const OwnedGdiObject&) = delete;
    OwnedGdiObject& operator=(const OwnedGdiObject&) = delete;
    HGDIOBJ Get() const { return object_; }

  private:
    HGDIOBJ object_;
};

// Fills `box` with a solid colour, through the stock DC brush.
inline void FillSolid(HDC dc, const RECT& box, COLORREF color) {
    const COLORREF previous = SetDCBrushColor(dc, color);
    FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(dc, previous);
}

// Paints through an off-screen bitmap of the target's size and copies the
// result to the target when done, so that controls do not flicker. When the
// bitmap cannot be made, painting goes straight to the target.
class BufferedCanvas {
  public:
    BufferedCanvas(HDC target, const RECT& box)
        : target_(target), box_(box), memory_(CreateCompatibleDC(target)),
          bitmap_(memory_ != nullptr ? CreateCompatibleBitmap(target, Width(), Height()) : nullptr),
          previous_(bitmap_ != nullptr ? SelectObject(memory_, bitmap_) : nullptr) {
        if (previous_ != nullptr) {
            SetWindowOrgEx(memory_, box_.left, box_.top, nullptr);
        }
    }
    ~BufferedCanvas() {
        if (previous_ != nullptr) {
            BitBlt(target_, box_.left, box_.top, Width(), Height(), memory_, box_.left, box_.top,
                   SRCCOPY);
            SelectObject(memory_, previous_);
        }
        if (bitmap_ != nullptr) {
            DeleteObject(bitmap_);
        }
        if (memory_ != nullptr) {
            DeleteDC(memory_);
        }
    }
    BufferedCanvas(const BufferedCanvas&) = delete;
    BufferedCanvas& operator=(const BufferedCanvas&) = delete;

    // The device context to paint into.
    HDC Dc() const { return previous_ != nullptr ? memory_ : target_; }

  private:
    int Width() const { return static_cast<int>(box_.right - box_.left); }
    int Height() const { return static_cast<int>(box_.bottom - box_.top); }

    HDC target_;
    RECT box_;
    HDC memory_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
};

// The painting messages, answered alike by every control: WM_PAINT and
// WM_PRINTCLIENT call `paint(dc, client)` with an off-screen canvas of the
// whole client area, copied to the window at the end (nothing to paint when
// the area is empty); the background is never erased, since painting covers
// the client area. Empty for any other message.
template <typename Paint>
std::optional<LRESULT> PaintMessage(HWND window, UINT message, WPARAM wParam, Paint&& paint) {
    const auto paintOn = [&](HDC target) {
        RECT client{};
        GetClientRect(window, &client);
        if (target == nullptr || client.right <= client.left || client.bottom <= client.top) {
            return;
        }
        const BufferedCanvas canvas(target, client);
        paint(canvas.Dc(), client);
    };
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT painting{};
        paintOn(BeginPaint(window, &painting));
        EndPaint(window, &painting);
        return 0;
    }
    case WM_PRINTCLIENT:
        paintOn(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return std::nullopt;
    }
}

} // namespace hostsdk::controls
