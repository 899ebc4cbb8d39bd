#pragma once

// The host's custom controls for plug-in dialogs (Windows only): window
// classes that dialog templates name, and the interfaces through which a
// plug-in drives them. Every interface obtained with a Get... call must be
// given back with its matching Release... call; the SDK counts the ones
// outstanding so that tests can see a leak.

#include "sdk/sdk_api.h"

#include "sdk/win32.h"

// After windows.h, which it builds on.
#include <commctrl.h>

// Window class names for dialog templates.
#define CUSTEDIT_CLASS_NAME "CustEdit"
#define SPINNER_CLASS_NAME "SpinnerControl"
#define COLORSWATCH_CLASS_NAME "ColorSwatch"
#define CUSTBUTTON_CLASS_NAME "CustButton"

// Registers the window classes above for `instance` (the module whose dialog
// templates use them) and for the host. Safe to call again.
HOSTSDK_API void InitCustomControls(HINSTANCE instance);

// Sent to a spinner's parent while its value changes (dragging, arrow clicks,
// a value typed into its linked edit): wParam = MAKEWPARAM(spinner id, 1 while
// the mouse button is still down, else 0), lParam = the spinner's window.
// After an arrow click or a drag that changed the value, one more is sent with
// 0 when the mouse button is released.
constexpr UINT CC_SPINNER_CHANGE = WM_USER + 600;

// Notification code of WM_COMMAND sent by a custom button when the user has
// picked a fly-off entry: wParam = MAKEWPARAM(button id, CBN_FLYOFF_PICKED),
// lParam = the button's window.
constexpr WORD CBN_FLYOFF_PICKED = 8187;

// Edit field kinds for ISpinnerControl::LinkToEdit.
constexpr int EDITTYPE_INT = 0;
constexpr int EDITTYPE_FLOAT = 1;

class ISpinnerControl {
  public:
    // Shows the value in `edit` and takes values typed there.
    virtual void LinkToEdit(HWND edit, int editType) = 0;
    // Limits; a non-zero `limitCurrent` also clamps the current value now.
    virtual void SetLimits(int minimum, int maximum, int limitCurrent) = 0;
    virtual void SetLimits(float minimum, float maximum, int limitCurrent) = 0;
    // The step of one arrow click or one pixel of dragging (float spinners;
    // integer spinners step by 1).
    virtual void SetScale(float scale) = 0;
    // Sets the value as given (rounded for integer spinners). The limits bound
    // what the user enters, so a stored value outside them is shown and kept
    // until the user changes it. A non-zero `notify` also sends
    // CC_SPINNER_CHANGE.
    virtual void SetValue(int value, int notify) = 0;
    virtual void SetValue(float value, int notify) = 0;
    virtual int GetIntValue() = 0;
    virtual float GetFloatValue() = 0;

  protected:
    ~ISpinnerControl() = default;
};

// Button kinds for ICustButton::SetType.
constexpr int CUSTBUTTON_PUSH = 0;
constexpr int CUSTBUTTON_CHECK = 1;

// One entry of a button's fly-off: image indices in the button's image list
// for its four states, and two optional icons (null: none).
struct FlyOffEntry {
    int normalImage;
    int pressedImage;
    int disabledImage;
    int disabledPressedImage;
    HICON icon;
    HICON pressedIcon;
};

// Sent to a custom button's open fly-off popup (see GetFlyOffPopup): picks
// entry wParam exactly as a click on it does: the popup closes, the entry
// becomes the button's current one, and the button's parent gets
// CBN_FLYOFF_PICKED. Returns non-zero when wParam names an entry.
constexpr UINT CC_FLYOFF_PICK = WM_USER + 601;

class ICustButton {
  public:
    virtual void SetType(int type) = 0;
    // Faces from `images` (not owned): normal, pressed, disabled, disabled
    // pressed, each `width` x `height` pixels.
    virtual void SetImages(HIMAGELIST images, int normal, int pressed, int disabled,
                           int disabledPressed, int width, int height) = 0;
    // Pressing the button opens a fly-off of `count` entries (copied), laid
    // out in `columns` columns in `direction`; `initial` is shown on the
    // button. `timeout` and `direction` are kept as given.
    virtual void SetFlyOff(int count, const FlyOffEntry* entries, int timeout, int initial,
                           int direction, int columns) = 0;
    virtual int GetCurrentFlyOff() = 0;
    virtual void SetHighlightColor(COLORREF color) = 0;
    virtual void SetCheck(int checked) = 0;
    virtual int IsChecked() = 0;
    virtual void Enable(int enable) = 0;
    virtual void Disable() = 0;
    virtual HIMAGELIST GetImages() = 0;

  protected:
    ~ICustButton() = default;
};

class IColorSwatch {
  public:
    virtual COLORREF GetColor() = 0;
    virtual void SetColor(COLORREF color) = 0;

  protected:
    ~IColorSwatch() = default;
};

// Interfaces of a control window of the matching class (null for any other).
HOSTSDK_API ISpinnerControl* GetISpinner(HWND control);
HOSTSDK_API void ReleaseISpinner(ISpinnerControl* spinner);
HOSTSDK_API ICustButton* GetICustButton(HWND control);
HOSTSDK_API void ReleaseICustButton(ICustButton* button);
// The fly-off popup that a custom button has open, or null: a top-level window
// that closes on a pick, on Escape, on a click outside it, or when another
// window takes the mouse capture.
HOSTSDK_API HWND GetFlyOffPopup(HWND button);
// Also sets the swatch's colour, and the title of its colour picker.
HOSTSDK_API IColorSwatch* GetIColorSwatch(HWND control, COLORREF color, const char* title);
HOSTSDK_API void ReleaseIColorSwatch(IColorSwatch* swatch);

// How many interfaces obtained above have not been released yet.
HOSTSDK_API int OutstandingControlInterfaces();

// The host's interface colours by number.
class IColorManager {
  public:
    virtual COLORREF GetColor(int id) = 0;

  protected:
    ~IColorManager() = default;
};
constexpr int COLOR_CHECK_HIGHLIGHT = 38; // checked custom buttons
HOSTSDK_API IColorManager* GetColorManager();

// A rectangle: left, top, right, bottom.
struct Box2 : RECT {
    Box2() : RECT{0, 0, 0, 0} {}
    Box2(const RECT& rect) : RECT(rect) {} // NOLINT: a Box2 is a RECT
    Box2(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
};

// Centres `window` over `parent` (over the screen when `parent` is null).
HOSTSDK_API void CenterWindow(HWND window, HWND parent);
// Draws a white 3-D frame around `box`: sunken when `in` is non-zero.
HOSTSDK_API void WhiteRect3D(HDC dc, const Box2& box, int in);
