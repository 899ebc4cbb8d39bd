// SpinnerControl: two arrows that step a value up or down, by clicks, by
// holding an arrow down (repeating), or by dragging up and down; the value is
// shown in a linked edit field.

#include "sdk/custom_controls/spinner.h"
#include "sdk/custom_controls/gdi_helpers.h"

#include <cstdlib>
#include <string>

namespace hostsdk::controls {

namespace {

// The repeat tick's first interval is FIRST_REPEAT_MS after the press. Repeat then re-arms the
// same timer ID at NEXT_REPEAT_MS.
constexpr UINT_PTR REPEAT_TIMER = 1;
constexpr UINT FIRST_REPEAT_MS = 400;
constexpr UINT NEXT_REPEAT_MS = 50;
// Pixels the mouse must move with the button held before dragging begins.
constexpr int DRAG_START = 3;

} // namespace

bool RegisterSpinnerClass() {
    return RegisterControlClass(SPINNER_CLASS_NAME, OwnedControlProc<Spinner>,
                                CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
}

// Removes this spinner from the edit field's properties and subclass, so the edit never keeps a
// pointer to a destroyed spinner.
Spinner::~Spinner() {
    KillTimer(window_, REPEAT_TIMER);
    if (edit_ != nullptr) {
        DetachEdit(edit_);
    }
}

// Relinking to a different edit detaches the old one first. A null edit, or one that is not a
// window, leaves the spinner unlinked. editType picks integer or float, and typeFromEdit_ stops
// later SetLimits calls from overriding that choice.
void Spinner::LinkToEdit(HWND edit, int editType) {
    if (edit_ != nullptr && edit_ != edit) {
        DetachEdit(edit_);
    }
    edit_ = edit != nullptr && IsWindow(edit) != 0 ? edit : nullptr;
    value_.SetInteger(editType == EDITTYPE_INT);
    typeFromEdit_ = true;
    if (edit_ != nullptr) {
        AttachEdit(edit_, this);
        ShowValue();
    }
}

void Spinner::SetLimits(int minimum, int maximum, int limitCurrent) {
    if (!typeFromEdit_) {
        value_.SetInteger(true);
    }
    // ShowValue runs only when limitCurrent moved the current value to a new number.
    if (value_.SetLimits(minimum, maximum, limitCurrent != 0)) {
        ShowValue();
    }
}

void Spinner::SetLimits(float minimum, float maximum, int limitCurrent) {
    if (!typeFromEdit_) {
        value_.SetInteger(false);
    }
    if (value_.SetLimits(minimum, maximum, limitCurrent != 0)) {
        ShowValue();
    }
}

void Spinner::SetScale(float scale) {
    value_.SetScale(scale);
}

// Program-set values are rounded but not clamped. The edit is refreshed even when the value is
// unchanged, and the parent is told only when notify is nonzero, and then always as a final
// change.
void Spinner::SetValue(int value, int notify) {
    value_.SetAsGiven(value);
    ShowValue();
    if (notify != 0) {
        Notify(false);
    }
}

void Spinner::SetValue(float value, int notify) {
    value_.SetAsGiven(value);
    ShowValue();
    if (notify != 0) {
        Notify(false);
    }
}

// An unchanged result does nothing, so holding an arrow at a limit sends no more notifications.
// Changes made during a press are flagged so that EndPress can send one final notification.
void Spinner::Apply(double value, bool notify, bool held) {
    if (!value_.Set(value)) {
        return;
    }
    ShowValue();
    if (pressed_ != Arrow::None) {
        changedDuringPress_ = true;
    }
    if (notify) {
        Notify(held);
    }
}

// Also called through the interface, so nothing may be thrown from here.
void Spinner::ShowValue() noexcept {
    if (edit_ == nullptr) {
        return;
    }
    try {
        const std::string text = value_.Text();
        char shown[64] = {};
        GetWindowTextA(edit_, shown, static_cast<int>(sizeof shown));
        // The text is replaced only when it differs. updatingEdit_ makes CommitEditText ignore the
        // edit's own text while it is being set.
        if (text != shown) {
            updatingEdit_ = true;
            SetWindowTextA(edit_, text.c_str());
            updatingEdit_ = false;
        }
    } catch (...) {
        updatingEdit_ = false;
    }
    // Clears the modify flag after every refresh, so the field reads as unedited.
    SendMessageA(edit_, EM_SETMODIFY, FALSE, 0);
}

void Spinner::CommitEditText() {
    if (edit_ == nullptr || updatingEdit_) {
        return;
    }
    // The buffer is sized at length plus one for the terminator, then trimmed to the characters
    // actually copied.
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(edit_)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextA(edit_, text.data(), static_cast<int>(text.size()))));
    if (text == value_.Text()) {
        return;
    }
    // Unparsable text leaves the value alone; ShowValue then puts the value's text back. For
    // example, "abc" typed over a float value of 0 reverts to "0.0".
    const auto typed = SpinnerValue::Parse(text.c_str());
    const bool changed = typed.has_value() && value_.Set(*typed);
    ShowValue();
    if (changed) {
        Notify(false);
    }
}

void Spinner::Notify(bool held) {
    const HWND parent = GetParent(window_);
    if (parent != nullptr) {
        // The high word is 1 while an arrow is held or dragged, and 0 for a final change.
        SendMessageA(parent, CC_SPINNER_CHANGE, MakeWParam(GetDlgCtrlID(window_), held ? 1 : 0),
                     reinterpret_cast<LPARAM>(window_));
    }
}

void Spinner::Press(POINT point) {
    EndPress();
    CommitEditText();
    RECT client{};
    GetClientRect(window_, &client);
    // The upper half is the up arrow. For example, with a client height of 20, y=9 is up and y=10
    // is down.
    pressed_ = point.y < client.bottom / 2 ? Arrow::Up : Arrow::Down;
    pressY_ = static_cast<int>(point.y);
    // Dragging measures from this value, so drag offsets do not accumulate over earlier steps.
    pressValue_ = value_.Value();
    dragging_ = false;
    changedDuringPress_ = false;
    SetCapture(window_);
    SetTimer(window_, REPEAT_TIMER, FIRST_REPEAT_MS, nullptr);
    InvalidateRect(window_, nullptr, FALSE);
    const double step = pressed_ == Arrow::Up ? value_.Step() : -value_.Step();
    Apply(pressValue_ + step, true, true);
}

void Spinner::Drag(POINT point) {
    if (pressed_ == Arrow::None) {
        return;
    }
    // The rise is positive when the mouse moves up. Past DRAG_START pixels, dragging replaces the
    // repeat timer, and the value becomes pressValue_ plus rise steps. For example, an integer
    // spinner pressed at 10 shows 11, then 15 after the mouse moves up 5 pixels, or 5 after it
    // moves down 5.
    const int rise = pressY_ - static_cast<int>(point.y);
    if (!dragging_ && std::abs(rise) >= DRAG_START) {
        dragging_ = true;
        KillTimer(window_, REPEAT_TIMER);
        SetCursor(LoadCursorA(nullptr, IDC_SIZENS));
    }
    if (dragging_) {
        Apply(pressValue_ + rise * value_.Step(), true, true);
    }
}

void Spinner::Repeat() {
    if (pressed_ == Arrow::None || dragging_) {
        KillTimer(window_, REPEAT_TIMER);
        return;
    }
    // Setting the same timer ID again replaces the 400 ms first interval with 50 ms. Each tick
    // steps from the current value.
    SetTimer(window_, REPEAT_TIMER, NEXT_REPEAT_MS, nullptr);
    const double step = pressed_ == Arrow::Up ? value_.Step() : -value_.Step();
    Apply(value_.Value() + step, true, true);
}

void Spinner::EndPress() {
    if (pressed_ == Arrow::None) {
        return;
    }
    KillTimer(window_, REPEAT_TIMER);
    const bool changed = changedDuringPress_;
    // pressed_ is cleared before ReleaseCapture because releasing sends WM_CAPTURECHANGED, which
    // calls EndPress again; that nested call must return at once.
    pressed_ = Arrow::None;
    dragging_ = false;
    changedDuringPress_ = false;
    if (GetCapture() == window_) {
        ReleaseCapture();
    }
    InvalidateRect(window_, nullptr, FALSE);
    if (changed) {
        Notify(false);
    }
}

LRESULT Spinner::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const auto painted = PaintMessage(
            window_, message, wParam, [this](HDC dc, const RECT& client) { Paint(dc, client); })) {
        return *painted;
    }
    switch (message) {
    case WM_LBUTTONDOWN:
        if (IsWindowEnabled(window_) != 0) {
            Press(MousePoint(lParam));
        }
        return 0;
    case WM_MOUSEMOVE:
        Drag(MousePoint(lParam));
        return 0;
    case WM_LBUTTONUP:
        EndPress();
        return 0;
    case WM_CAPTURECHANGED:
        // Capture lost to another window ends the press as if the button were released.
        if (reinterpret_cast<HWND>(lParam) != window_) {
            EndPress();
        }
        return 0;
    case WM_TIMER:
        if (wParam == REPEAT_TIMER) {
            Repeat();
            return 0;
        }
        break;
    case WM_SETCURSOR:
        if (dragging_) {
            SetCursor(LoadCursorA(nullptr, IDC_SIZENS));
            return TRUE;
        }
        break;
    case WM_ENABLE:
        // Disabling ends any press, enables or disables the edit along with the spinner, and
        // repaints so the arrows switch between normal and etched.
        if (wParam == 0) {
            EndPress();
        }
        if (edit_ != nullptr) {
            EnableWindow(edit_, wParam != 0 ? TRUE : FALSE);
        }
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
}

} // namespace hostsdk::controls

// Only windows with the spinner's class procedure give an interface, which is the window's own
// state object. Each non-null result counts as outstanding until ReleaseISpinner.
ISpinnerControl* GetISpinner(HWND control) {
    using namespace hostsdk::controls;
    if (!IsWindowOfClass(control, OwnedControlProc<Spinner>)) {
        return nullptr;
    }
    auto* spinner = StateOf<Spinner>(control);
    if (spinner != nullptr) {
        CountInterfaceHandedOut();
    }
    return spinner;
}

// Only lowers the count; the spinner stays owned by its window and is not deleted here.
void ReleaseISpinner(ISpinnerControl* spinner) {
    if (spinner != nullptr) {
        hostsdk::controls::CountInterfaceGivenBack();
    }
}
