// Painting of a custom button: a raised or sunken frame, the highlight colour
// behind a checked check button, then the face: an image of the image list
// (or a fly-off entry's image or icon), or else the window text, centred.

#include "sdk/custom_controls/cust_button.h"
#include "sdk/custom_controls/gdi_helpers.h"

#include <algorithm>
#include <string>

namespace hostsdk::controls {

namespace {

// The image index for a state, falling back to the nearest face given.
int PickFace(int normal, int pressed, int disabled, int disabledPressed, bool down, bool enabled) {
    // The fallbacks run in this order. A disabled, down face with no disabledPressed image takes
    // disabled, for example 5. A disabled face with neither disabled image falls to pressed when
    // down, then to normal, which may itself be -1, meaning no image.
    if (!enabled) {
        if (down && disabledPressed >= 0) {
            return disabledPressed;
        }
        if (disabled >= 0) {
            return disabled;
        }
    }
    if (down && pressed >= 0) {
        return pressed;
    }
    return normal;
}

// The small triangle in the lower right corner that marks a fly-off.
void DrawFlyOffMark(HDC dc, const RECT& box, COLORREF color) {
    // Row r, at y = bottom - 4 + r, fills r + 1 pixels ending at the right edge. The rows make a
    // right triangle that is 4 pixels wide at the bottom.
    constexpr int SIZE = 4;
    for (int row = 0; row < SIZE; ++row) {
        const LONG y = box.bottom - SIZE + row;
        const RECT line{box.right - row - 1, y, box.right, y + 1};
        FillSolid(dc, line, color);
    }
}

} // namespace

void CustButton::Paint(HDC paint, const RECT& client) const {
    const bool enabled = IsWindowEnabled(window_) != 0;
    const bool down = LooksDown();
    const bool highlighted = type_ == CUSTBUTTON_CHECK && checked_;

    // The whole client area gets the highlight colour behind a checked check button, and the
    // button face colour otherwise.
    FillSolid(paint, client, highlighted ? highlight_ : GetSysColor(COLOR_BTNFACE));
    RECT inside = client;
    // BF_ADJUST shrinks inside by the edge width. The face, the mark and the focus rectangle all
    // sit within the frame.
    DrawEdge(paint, &inside, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);

    RECT face = inside;
    if (down) {
        // The face shifts one pixel right and down when pressed, to look pushed in.
        OffsetRect(&face, 1, 1);
    }
    PaintFace(paint, face, down, enabled);

    if (!flyOff_.empty()) {
        RECT corner = inside;
        InflateRect(&corner, -1, -1);
        DrawFlyOffMark(paint, corner, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    }
    if (GetFocus() == window_) {
        RECT focus = inside;
        InflateRect(&focus, -1, -1);
        DrawFocusRect(paint, &focus);
    }
}

void CustButton::PaintFace(HDC dc, const RECT& box, bool down, bool enabled) const {
    int image = -1;
    HICON icon = nullptr;
    if (!flyOff_.empty()) {
        // current_ is kept in range by SetFlyOff and FlyOffPicked, so no check is made here.
        const FlyOffEntry& entry = flyOff_[static_cast<std::size_t>(current_)];
        image = PickFace(entry.normalImage, entry.pressedImage, entry.disabledImage,
                         entry.disabledPressedImage, down, enabled);
        // The pressed icon is used only when down and when one is given; otherwise the entry's
        // plain icon is used.
        icon = down && entry.pressedIcon != nullptr ? entry.pressedIcon : entry.icon;
    } else {
        image = PickFace(faces_.normal, faces_.pressed, faces_.disabled, faces_.disabledPressed,
                         down, enabled);
    }
    int width = imageWidth_;
    int height = imageHeight_;
    // A width or height of 0 means the image list's own icon size.
    if (images_ != nullptr && (width <= 0 || height <= 0)) {
        ImageList_GetIconSize(images_, &width, &height);
    }
    // The image is centred in the box. For a box from 2 to 30 and a width of 16, left = (2 + 30 -
    // 16) / 2 = 8, so it spans 8 to 24 around the centre at 16.
    const int left = static_cast<int>(box.left + box.right - width) / 2;
    const int top = static_cast<int>(box.top + box.bottom - height) / 2;
    // An image is drawn only when its index exists in the list. Otherwise an icon is tried, then
    // the window text.
    if (images_ != nullptr && image >= 0 && image < ImageList_GetImageCount(images_)) {
        ImageList_Draw(images_, image, dc, left, top, ILD_NORMAL);
        return;
    }
    if (icon != nullptr) {
        // Icons are drawn square, at the image width or else the system's small-icon width.
        const int size = width > 0 ? width : GetSystemMetrics(SM_CXSMICON);
        const int iconLeft = static_cast<int>(box.left + box.right - size) / 2;
        const int iconTop = static_cast<int>(box.top + box.bottom - size) / 2;
        if (enabled) {
            DrawIconEx(dc, iconLeft, iconTop, icon, size, size, 0, nullptr, DI_NORMAL);
        } else {
            // DSS_DISABLED draws the icon greyed for a disabled button.
            DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, iconLeft, iconTop,
                       size, size, DST_ICON | DSS_DISABLED);
        }
        return;
    }
    PaintText(dc, box, enabled);
}

void CustButton::PaintText(HDC dc, RECT box, bool enabled) const {
    const int length = GetWindowTextLengthA(window_);
    // A button with no text draws no face at all.
    if (length <= 0) {
        return;
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    // The string is cut to the length actually copied, dropping the terminator slot.
    text.resize(static_cast<std::size_t>(
        GetWindowTextA(window_, text.data(), static_cast<int>(text.size()))));
    // Without a font from WM_SETFONT, the stock GUI font is used.
    const HGDIOBJ font = font_ != nullptr ? font_ : GetStockObject(DEFAULT_GUI_FONT);
    const ScopedSelect selectFont(dc, font);
    // A transparent background keeps the highlight or face colour visible behind the text.
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF previousColor = GetTextColor(dc);
    constexpr UINT FORMAT = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    if (enabled) {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box, FORMAT);
    } else {
        // Etched: a white copy one pixel down and right, then grey.
        RECT etched = box;
        OffsetRect(&etched, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &etched, FORMAT);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box, FORMAT);
    }
    // The text colour and background mode are put back as they were before this call.
    SetTextColor(dc, previousColor);
    SetBkMode(dc, previousMode);
}

} // namespace hostsdk::controls
