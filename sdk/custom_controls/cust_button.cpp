// CustButton: a push or check button drawn with text or with faces from an
// image list, optionally with a fly-off of alternative faces. Clicks are
// reported to the parent as WM_COMMAND BN_CLICKED; fly-off picks as
// WM_COMMAND CBN_FLYOFF_PICKED.

#include "sdk/custom_controls/cust_button.h"
#include "sdk/custom_controls/gdi_helpers.h"

#include "sdk/custom_controls/fly_off.h"

#include <algorithm>

namespace hostsdk::controls {

// Each window of this class gets a CustButton made at WM_NCCREATE and deleted at WM_NCDESTROY
// through OwnedControlProc. CS_HREDRAW and CS_VREDRAW repaint the whole button on any resize,
// which the centred face needs.
bool RegisterCustButtonClass() {
    return RegisterControlClass(CUSTBUTTON_CLASS_NAME, OwnedControlProc<CustButton>,
                                CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
}

// The class is checked by window procedure before the extra bytes are read. A handle of any other
// class gives null instead of being read as a CustButton.
CustButton* CustButtonOf(HWND window) {
    return IsWindowOfClass(window, OwnedControlProc<CustButton>) ? StateOf<CustButton>(window)
                                                                 : nullptr;
}

// The highlight starts from the colour manager's check-highlight colour. SetHighlightColor can
// replace it later for this button only.
CustButton::CustButton(HWND window)
    : window_(window), highlight_(GetColorManager()->GetColor(COLOR_CHECK_HIGHLIGHT)) {}

void CustButton::SetType(int type) {
    // Any value other than CUSTBUTTON_CHECK, including an unknown one, makes a push button.
    type_ = type == CUSTBUTTON_CHECK ? CUSTBUTTON_CHECK : CUSTBUTTON_PUSH;
    InvalidateRect(window_, nullptr, FALSE);
}

void CustButton::SetImages(HIMAGELIST images, int normal, int pressed, int disabled,
                           int disabledPressed, int width, int height) {
    images_ = images;
    faces_ = Faces{normal, pressed, disabled, disabledPressed};
    // Negative sizes become 0. A size of 0 makes PaintFace ask the image list for its own icon
    // size.
    imageWidth_ = std::max(width, 0);
    imageHeight_ = std::max(height, 0);
    InvalidateRect(window_, nullptr, FALSE);
}

void CustButton::SetFlyOff(int count, const FlyOffEntry* entries, int timeout, int initial,
                           int direction, int columns) {
    // An open popup is closed before its entries are replaced.
    CloseFlyOff();
    flyOff_.clear();
    if (count > 0 && entries != nullptr) {
        try {
            flyOff_.assign(entries, entries + count);
        } catch (...) {
            flyOff_.clear(); // out of memory: no fly-off rather than a throw
        }
    }
    // This keeps current_ a valid index whenever there are entries; PaintFace indexes with it
    // unchecked. With 5 entries, an initial of 9 gives 4 and -2 gives 0. If the copy failed,
    // flyOff_ is empty and current_ is 0.
    current_ = flyOff_.empty() ? 0 : std::clamp(initial, 0, count - 1);
    timeout_ = timeout;
    direction_ = direction;
    columns_ = columns;
    InvalidateRect(window_, nullptr, FALSE);
}

void CustButton::SetHighlightColor(COLORREF color) {
    highlight_ = color;
    InvalidateRect(window_, nullptr, FALSE);
}

void CustButton::SetCheck(int checked) {
    // Any nonzero value checks the button.
    checked_ = checked != 0;
    InvalidateRect(window_, nullptr, FALSE);
}

void CustButton::Enable(int enable) {
    // When the state actually changes, EnableWindow sends WM_ENABLE. On disabling, Handle ends a
    // press and closes the fly-off there.
    EnableWindow(window_, enable != 0 ? TRUE : FALSE);
    InvalidateRect(window_, nullptr, FALSE);
}

// The button is drawn sunken while the mouse is pressed with the pointer still inside, while Space
// is held, while its fly-off is open, or while a check button is checked. Pressing and then
// dragging out clears mouseInside_, so it pops back up.
bool CustButton::LooksDown() const {
    return (mouseDown_ && mouseInside_) || spaceDown_ || popup_ != nullptr ||
           (type_ == CUSTBUTTON_CHECK && checked_);
}

// This is the keyboard and BM_CLICK path. A button with fly-off entries opens its popup instead of
// clicking, and a disabled button does nothing.
void CustButton::Activate() {
    if (IsWindowEnabled(window_) == 0) {
        return;
    }
    if (!flyOff_.empty()) {
        OpenFlyOff();
    } else {
        Click();
    }
}

void CustButton::Click() {
    if (type_ == CUSTBUTTON_CHECK) {
        // The toggle comes before the notification, so a parent asking BM_GETCHECK in its handler
        // sees the new state.
        checked_ = !checked_;
    }
    InvalidateRect(window_, nullptr, FALSE);
    // The parent may destroy the button here, so nothing follows this call.
    SendCommandToParent(window_, BN_CLICKED);
}

void CustButton::OpenFlyOff() {
    if (popup_ != nullptr || flyOff_.empty()) {
        return;
    }
    // The press and any capture are dropped first, because the popup takes the mouse capture when
    // it opens.
    CancelPress();
    // This stays null if the popup could not be created, so the button then looks raised again.
    popup_ = OpenFlyOffPopup(
        FlyOffContent{window_, images_, flyOff_, current_, imageWidth_, imageHeight_, columns_});
    InvalidateRect(window_, nullptr, FALSE);
}

void CustButton::CloseFlyOff() {
    if (popup_ != nullptr) {
        // While DestroyWindow runs, the popup's WM_NCDESTROY calls FlyOffClosed, which already
        // clears popup_. The next line then only repeats that.
        DestroyWindow(popup_);
        popup_ = nullptr;
        InvalidateRect(window_, nullptr, FALSE);
    }
}

void CustButton::FlyOffClosed(HWND popup) {
    // The handle is compared so that a report from an earlier popup cannot clear a newer one.
    if (popup_ == popup) {
        popup_ = nullptr;
        InvalidateRect(window_, nullptr, FALSE);
    }
}

void CustButton::FlyOffPicked(int index) {
    // Out-of-range picks are ignored; with 3 entries, index 3 changes nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= flyOff_.size()) {
        return;
    }
    current_ = index;
    InvalidateRect(window_, nullptr, FALSE);
    SendCommandToParent(window_, CBN_FLYOFF_PICKED);
}

void CustButton::CancelPress() {
    // ReleaseCapture sends WM_CAPTURECHANGED to this window. By then mouseDown_ is already false,
    // so that handler changes nothing.
    const bool wasDown = mouseDown_ || spaceDown_;
    mouseDown_ = false;
    spaceDown_ = false;
    if (GetCapture() == window_) {
        ReleaseCapture();
    }
    if (wasDown) {
        InvalidateRect(window_, nullptr, FALSE);
    }
}

LRESULT CustButton::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // Painting messages are answered by the shared helper with Paint. Every other message falls
    // through to the switch.
    if (const auto painted = PaintMessage(
            window_, message, wParam, [this](HDC dc, const RECT& client) { Paint(dc, client); })) {
        return *painted;
    }
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (IsWindowEnabled(window_) == 0) {
            return 0;
        }
        // Only tab-stop buttons take focus on a click. Clicking any other button leaves focus
        // where it was.
        if ((GetWindowLongPtrA(window_, GWL_STYLE) & WS_TABSTOP) != 0) {
            SetFocus(window_);
        }
        // A fly-off button toggles its popup on the press itself and takes no capture here. The
        // popup's own capture then sees the release.
        if (!flyOff_.empty()) {
            if (popup_ != nullptr) {
                CloseFlyOff();
            } else {
                OpenFlyOff();
            }
            return 0;
        }
        mouseDown_ = true;
        mouseInside_ = true;
        // The capture keeps WM_MOUSEMOVE and WM_LBUTTONUP coming when the pointer leaves the
        // button.
        SetCapture(window_);
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_MOUSEMOVE:
        if (mouseDown_) {
            RECT client{};
            GetClientRect(window_, &client);
            // MousePoint is signed, so a pointer left of or above the button gives negative
            // coordinates and falls outside.
            const bool inside = PtInRect(&client, MousePoint(lParam)) != 0;
            if (inside != mouseInside_) {
                mouseInside_ = inside;
                InvalidateRect(window_, nullptr, FALSE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (mouseDown_) {
            RECT client{};
            GetClientRect(window_, &client);
            const bool inside = PtInRect(&client, MousePoint(lParam)) != 0;
            // The press ends, releasing the capture and redrawing raised, before Click. Click may
            // be the last thing that touches this state.
            CancelPress();
            if (inside) {
                Click();
            }
        }
        return 0;
    case WM_CAPTURECHANGED:
        // lParam is the window that now has the capture. Losing it to another window ends the
        // press without a click.
        if (mouseDown_ && reinterpret_cast<HWND>(lParam) != window_) {
            mouseDown_ = false;
            InvalidateRect(window_, nullptr, FALSE);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            // Bit 30 marks an auto-repeated key, so only the first WM_KEYDOWN of a held Space
            // starts a press.
            if ((lParam & 0x40000000) == 0 && IsWindowEnabled(window_) != 0) {
                spaceDown_ = true;
                InvalidateRect(window_, nullptr, FALSE);
            }
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE) {
            // Only a Space press that began on this button activates it on release.
            if (spaceDown_) {
                spaceDown_ = false;
                InvalidateRect(window_, nullptr, FALSE);
                Activate();
            }
            return 0;
        }
        break;
    case BM_CLICK:
        Activate();
        return 0;
    case BM_GETCHECK:
        return checked_ ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        // Only BST_CHECKED checks the button; BST_INDETERMINATE counts as unchecked.
        SetCheck(wParam == BST_CHECKED ? 1 : 0);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_BUTTON;
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wParam);
        // A nonzero lParam asks for an immediate redraw with the new font.
        if (lParam != 0) {
            InvalidateRect(window_, nullptr, FALSE);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    case WM_SETTEXT: {
        // The default procedure stores the text first. The repaint comes after it because
        // PaintText reads the window text.
        const LRESULT result = DefWindowProcA(window_, message, wParam, lParam);
        InvalidateRect(window_, nullptr, FALSE);
        return result;
    }
    case WM_ENABLE:
        // Disabling ends any press and closes the fly-off. Either way the face is repainted for
        // the new state.
        if (wParam == 0) {
            CancelPress();
            CloseFlyOff();
        }
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS:
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        // Losing focus mid-press drops the Space press, so the later WM_KEYUP does not activate.
        if (spaceDown_) {
            spaceDown_ = false;
        }
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_DESTROY:
        // The popup is closed while this state still exists, so its closing report still finds a
        // CustButton.
        CloseFlyOff();
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
}

} // namespace hostsdk::controls

// The count goes up only when a custom button is found. The interface handed out is the window's
// own state object.
ICustButton* GetICustButton(HWND control) {
    using namespace hostsdk::controls;
    CustButton* button = CustButtonOf(control);
    if (button != nullptr) {
        CountInterfaceHandedOut();
    }
    return button;
}

// Giving the interface back only lowers the count. The object lives as long as its window does.
void ReleaseICustButton(ICustButton* button) {
    if (button != nullptr) {
        hostsdk::controls::CountInterfaceGivenBack();
    }
}

// This gives null both for a handle that is not a custom button and for a button with no open
// popup.
HWND GetFlyOffPopup(HWND button) {
    const hostsdk::controls::CustButton* state = hostsdk::controls::CustButtonOf(button);
    return state != nullptr ? state->FlyOffPopup() : nullptr;
}
