/*
 * Drives the custom edit, spinner, colour swatch and custom button classes through real windows on
 * the shared parent, checking their values, painted pixels and the notifications the log receives.
 * The Controls fixture registers the classes once per suite, clears the log and records
 * OutstandingControlInterfaces before each test, and demands the same count afterwards, so a test
 * must release every interface it gets. Each control's fixture creates its window in SetUp, and
 * releases and destroys it in TearDown before the base TearDown. Parameter tables cover stepping,
 * typed text, picker triggers, button states, fly-off dismissals, centring and frame drawing.
 */
#include "sdk/custom_controls.h"

#include "tests/sdk/control_test_window.h"
#include "tests/sdk/dialog_template.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

using controls_test::ClassOf;
using controls_test::DialogTemplate;
using controls_test::Log;
using controls_test::MousePosition;
using controls_test::PrintedPixel;
using controls_test::PumpMessages;
using controls_test::Received;
using controls_test::TestParent;

constexpr int SPINNER_ID = 201;
constexpr int EDIT_ID = 202;
constexpr int SWATCH_ID = 203;
constexpr int BUTTON_ID = 204;

// Builds a WPARAM the way MAKEWPARAM does, low word first, as a control id plus a notification
// code. Wp(201, 0) is 201, and Wp(201, 1) is 0x100C9.
WPARAM Wp(int low, int high) {
    return static_cast<WPARAM>((static_cast<unsigned>(low) & 0xFFFFu) |
                               (static_cast<unsigned>(high) & 0xFFFFu) << 16);
}

// Notifications carry the sending control's handle in lParam, so this is the value From and the
// checks compare against.
LPARAM Lp(HWND window) {
    return reinterpret_cast<LPARAM>(window);
}

// Names parameterized cases after their `name` field.
struct CaseName {
    template <typename Case> std::string operator()(const testing::TestParamInfo<Case>& c) const {
        // gtest appends this string to the test name, so each case's name must be unique and made
        // only of letters, digits and underscores.
        return c.param.name;
    }
};

std::string TextOf(HWND window) {
    char text[128] = {};
    GetWindowTextA(window, text, static_cast<int>(sizeof text));
    return text;
}

// The notifications in the log sent by `control` (lParam), in order.
std::vector<Received> From(HWND control) {
    std::vector<Received> sent;
    // Filtering by lParam drops the notifications of other controls in the same log, such as those
    // of a spinner's edit field.
    for (const Received& received : Log()) {
        if (received.lParam == Lp(control)) {
            sent.push_back(received);
        }
    }
    return sent;
}

// Every test starts with the classes registered and an empty log, and must
// give back every interface it takes.
class Controls : public testing::Test {
  protected:
    // One registration per suite is enough because the classes are registered process-wide; the
    // first test shows that registering again does no harm.
    static void SetUpTestSuite() { InitCustomControls(GetModuleHandleA(nullptr)); }
    void SetUp() override {
        Log().clear();
        // The count is taken rather than assumed to be 0, so a leak fails the test that caused it
        // and not a later one.
        outstanding_ = OutstandingControlInterfaces();
    }
    void TearDown() override {
        EXPECT_EQ(OutstandingControlInterfaces(), outstanding_);
        // Children go before the pump, so their destruction is handled and the next test starts
        // with an empty parent.
        parent_.RemoveChildren();
        PumpMessages();
    }

    // Every fixture instance refers to the same parent window; no test creates its own.
    TestParent& parent_ = controls_test::SharedParent();
    int outstanding_ = 0;
};

// ---------------------------------------------------------------- classes

TEST_F(Controls, ClassesAreGlobalAndRegisteringAgainIsHarmless) {
    InitCustomControls(GetModuleHandleA(nullptr));
    // Registering again, even with a null instance, must not fail or leave any interface counted.
    InitCustomControls(nullptr);
    EXPECT_EQ(OutstandingControlInterfaces(), 0);
    for (const char* name :
         {CUSTEDIT_CLASS_NAME, SPINNER_CLASS_NAME, COLORSWATCH_CLASS_NAME, CUSTBUTTON_CLASS_NAME}) {
        SCOPED_TRACE(name);
        WNDCLASSEXA info{};
        info.cbSize = sizeof info;
        EXPECT_NE(GetClassInfoExA(GetModuleHandleA(nullptr), name, &info), 0);
        // CS_GLOBALCLASS lets windows and dialogs made with any module handle in the process
        // create these classes by name.
        EXPECT_NE(info.style & CS_GLOBALCLASS, 0u);
        const HWND control = parent_.Add(name, "", 0, 0, 0, 20, 20, 1);
        ASSERT_NE(control, nullptr);
        // The test expects the class to belong to hostsdk.dll, not to the executable whose handle
        // was passed to InitCustomControls.
        EXPECT_EQ(reinterpret_cast<HMODULE>(GetClassLongPtrA(control, GCLP_HMODULE)),
                  GetModuleHandleA("hostsdk.dll"));
        DestroyWindow(control);
    }
}

TEST_F(Controls, DialogTemplatesNameTheClassesAndEnterStaysInTheSpinnerEdit) {
    // Template coordinates are dialog units, which the dialog manager scales to pixels when it
    // creates the controls.
    DialogTemplate layout(WS_POPUP | WS_CAPTION, 10, 10, 200, 90, "Template");
    layout.Add(CUSTEDIT_CLASS_NAME, "", WS_BORDER | WS_TABSTOP, 10, 10, 40, 12, EDIT_ID);
    layout.Add(SPINNER_CLASS_NAME, "", 0, 51, 10, 7, 12, SPINNER_ID);
    layout.Add(COLORSWATCH_CLASS_NAME, "", 0, 70, 10, 30, 12, SWATCH_ID);
    layout.Add(CUSTBUTTON_CLASS_NAME, "Go", WS_TABSTOP, 110, 10, 40, 14, BUTTON_ID);
    // A default push button is included so the test can show that Enter never reaches it.
    layout.Add("BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 150, 70, 40, 14, IDOK);
    const HWND dialog =
        CreateDialogIndirectParamA(GetModuleHandleA(nullptr), layout.Get(), parent_.Handle(),
                                   controls_test::RecordingDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    const HWND edit = GetDlgItem(dialog, EDIT_ID);
    const HWND spinnerWindow = GetDlgItem(dialog, SPINNER_ID);
    EXPECT_EQ(ClassOf(edit), CUSTEDIT_CLASS_NAME);
    EXPECT_EQ(ClassOf(spinnerWindow), SPINNER_CLASS_NAME);
    EXPECT_EQ(ClassOf(GetDlgItem(dialog, SWATCH_ID)), COLORSWATCH_CLASS_NAME);
    EXPECT_EQ(ClassOf(GetDlgItem(dialog, BUTTON_ID)), CUSTBUTTON_CLASS_NAME);

    ISpinnerControl* spinner = GetISpinner(spinnerWindow);
    ICustButton* button = GetICustButton(GetDlgItem(dialog, BUTTON_ID));
    IColorSwatch* swatch = GetIColorSwatch(GetDlgItem(dialog, SWATCH_ID), RGB(1, 2, 3), "T");
    ASSERT_NE(spinner, nullptr);
    EXPECT_NE(button, nullptr);
    EXPECT_NE(swatch, nullptr);
    // Once linked, the spinner writes its value into the edit; 5 lies inside 0..50 and shows as
    // the text 5.
    spinner->LinkToEdit(edit, EDITTYPE_INT);
    spinner->SetLimits(0, 50, FALSE);
    spinner->SetValue(5, FALSE);
    EXPECT_EQ(TextOf(edit), "5");

    // Typing 77 and pressing Enter, through the dialog manager's keyboard
    // handling: the edit takes the Enter key, not the default button.
    SetFocus(edit);
    SetWindowTextA(edit, "77");
    Log().clear();
    // A hand-built key-down message is passed straight to IsDialogMessageA, so no real keyboard
    // input is needed.
    MSG enter{edit, WM_KEYDOWN, VK_RETURN, 0x001C0001, 0, {0, 0}};
    // A non-zero result means the dialog manager took the message. The typed 77 is then expected
    // to be parsed, clamped to the limit of 50 and written back, with one finished-change
    // notification and nothing from the OK button.
    EXPECT_NE(IsDialogMessageA(dialog, &enter), 0);
    EXPECT_EQ(spinner->GetIntValue(), 50);
    EXPECT_EQ(TextOf(edit), "50");
    const std::vector<Received> sent = From(spinnerWindow);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, CC_SPINNER_CHANGE);
    // High word 0 marks a finished change, while the drag test shows that 1 marks changes made
    // while the mouse is held.
    EXPECT_EQ(sent[0].wParam, Wp(SPINNER_ID, 0));
    EXPECT_TRUE(From(GetDlgItem(dialog, IDOK)).empty());

    // Each Get is paired with its own Release, or TearDown's interface count check fails.
    ReleaseISpinner(spinner);
    ReleaseICustButton(button);
    ReleaseIColorSwatch(swatch);
    DestroyWindow(dialog);
}

// ---------------------------------------------------------------- spinner

class Spinner : public Controls {
  protected:
    void SetUp() override {
        Controls::SetUp();
        // Both windows are children of the shared parent, so whatever the spinner sends ends up in
        // the log.
        edit_ = parent_.Add(CUSTEDIT_CLASS_NAME, "", WS_BORDER, 10, 10, 60, 20, EDIT_ID);
        window_ = parent_.Add(SPINNER_CLASS_NAME, "", 0, 72, 10, 12, 20, SPINNER_ID);
        ASSERT_NE(edit_, nullptr);
        ASSERT_NE(window_, nullptr);
        spinner_ = GetISpinner(window_);
        ASSERT_NE(spinner_, nullptr);
    }
    void TearDown() override {
        // The interface is released before its window is destroyed, and only then does the base
        // class compare the interface count.
        ReleaseISpinner(spinner_);
        DestroyWindow(window_);
        DestroyWindow(edit_);
        Controls::TearDown();
    }

    // The int or float overload of SetLimits is chosen to match the edit type, and FALSE leaves
    // any current value outside the limits as it is.
    void Setup(int type, double minimum, double maximum, float scale) {
        spinner_->LinkToEdit(edit_, type);
        if (type == EDITTYPE_INT) {
            spinner_->SetLimits(static_cast<int>(minimum), static_cast<int>(maximum), FALSE);
        } else {
            spinner_->SetLimits(static_cast<float>(minimum), static_cast<float>(maximum), FALSE);
        }
        // The scale is the amount one click, or one dragged pixel, moves a float value.
        spinner_->SetScale(scale);
    }
    // The spinner is 20 pixels high, so y 2 falls in the upper, increasing half and y 17 in the
    // lower, decreasing half.
    void Click(int y) {
        SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MousePosition(5, y));
        SendMessageA(window_, WM_LBUTTONUP, 0, MousePosition(5, y));
    }

    // What the spinner sent (its edit field's own notifications left out).
    std::vector<Received> Sent() const { return From(window_); }

    HWND edit_ = nullptr;
    HWND window_ = nullptr;
    ISpinnerControl* spinner_ = nullptr;
};

// One spinner scenario: the value the program sets, the value Get should return and the text the
// edit should show, then the value after one click up and after two clicks down from there.
struct SpinnerCase {
    const char* name;
    int type;
    double minimum;
    double maximum;
    float scale;
    double set;
    double expected;
    const char* text;
    double afterUp;
    double afterDown;
};

// gtest looks up PrintTo when printing a parameter, so failure messages show the case name instead
// of the struct's raw bytes.
void PrintTo(const SpinnerCase& c, std::ostream* out) {
    *out << c.name;
}

class SpinnerValues : public Spinner, public testing::WithParamInterface<SpinnerCase> {};

TEST_P(SpinnerValues, ShowStepClampAndNotify) {
    const SpinnerCase& c = GetParam();
    Setup(c.type, c.minimum, c.maximum, c.scale);
    if (c.type == EDITTYPE_INT) {
        spinner_->SetValue(static_cast<int>(c.set), FALSE);
        EXPECT_EQ(spinner_->GetIntValue(), static_cast<int>(c.expected));
    } else {
        spinner_->SetValue(static_cast<float>(c.set), FALSE);
        EXPECT_FLOAT_EQ(spinner_->GetFloatValue(), static_cast<float>(c.expected));
    }
    EXPECT_EQ(TextOf(edit_), c.text);
    // A value set with FALSE never notifies.
    EXPECT_TRUE(Sent().empty());

    Click(2); // upper half
    EXPECT_NEAR(spinner_->GetFloatValue(), c.afterUp, 1e-5);
    // A click that leaves the value where it was sends nothing. A click that moves it sends an
    // in-progress change on press and a finished one on release.
    const bool upMoved = c.afterUp != c.expected;
    const std::vector<WPARAM> upExpected =
        upMoved ? std::vector<WPARAM>{Wp(SPINNER_ID, 1), Wp(SPINNER_ID, 0)} : std::vector<WPARAM>{};
    ASSERT_EQ(Sent().size(), upExpected.size());
    for (std::size_t i = 0; i < Sent().size(); ++i) {
        EXPECT_EQ(Sent()[i].message, CC_SPINNER_CHANGE);
        EXPECT_EQ(Sent()[i].wParam, upExpected[i]);
        EXPECT_EQ(Sent()[i].lParam, Lp(window_));
    }

    Log().clear();
    // Two clicks down from afterUp; for example, IntAboveLimits goes from 100 to 99 and then to
    // 98.
    Click(17); // lower half
    Click(17);
    EXPECT_NEAR(spinner_->GetFloatValue(), c.afterDown, 1e-5);
    // Nothing is sent exactly when the down clicks leave the value where the up click put it, as
    // when IntBelowLimits stays pinned at -10 and FloatBelowLimits at -1.
    EXPECT_EQ(Sent().empty(), c.afterDown == c.afterUp);
}

// Int values move by 1 even with a scale of 0.5. A stepped value is clamped into the limits, so
// 250 clicked up becomes 100 and -30 becomes -10. Floats show at most three decimals and at least
// one (1.23456 as 1.235, 2 as 2.0), while the value itself keeps full precision.
INSTANTIATE_TEST_SUITE_P(
    Table, SpinnerValues,
    testing::Values(
        // Values set by the program stay as given; the first user step clamps.
        SpinnerCase{"IntAboveLimits", EDITTYPE_INT, 0, 100, 0.5F, 250, 250, "250", 100, 98},
        SpinnerCase{"IntNegative", EDITTYPE_INT, -10, 10, 0.5F, -3, -3, "-3", -2, -4},
        SpinnerCase{"IntBelowLimits", EDITTYPE_INT, -10, 10, 0.5F, -30, -30, "-30", -10, -10},
        SpinnerCase{"FloatQuarter", EDITTYPE_FLOAT, 0, 1, 0.25F, 0.5, 0.5, "0.5", 0.75, 0.25},
        SpinnerCase{"FloatBelowLimits", EDITTYPE_FLOAT, -1, 1, 0.1F, -5, -5, "-5.0", -1, -1},
        SpinnerCase{"FloatRounded", EDITTYPE_FLOAT, 0, 10, 0.01F, 1.23456, 1.23456, "1.235",
                    1.24456, 1.22456},
        SpinnerCase{"FloatWhole", EDITTYPE_FLOAT, 0, 10, 1.0F, 2, 2, "2.0", 3, 1}),
    CaseName{});

TEST_F(Spinner, SetValueNotifiesOnlyWhenAskedAndLimitsClampOnlyWhenAsked) {
    Setup(EDITTYPE_INT, 0, 100, 1);
    spinner_->SetValue(50, FALSE);
    EXPECT_TRUE(Sent().empty());
    spinner_->SetValue(60, TRUE);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].wParam, Wp(SPINNER_ID, 0));
    EXPECT_EQ(Sent()[0].lParam, Lp(window_));

    // FALSE leaves 60 above the new limits of 0..10. TRUE clamps it to 10 and rewrites the edit,
    // but adds no notification.
    spinner_->SetLimits(0, 10, FALSE);
    EXPECT_EQ(spinner_->GetIntValue(), 60);
    spinner_->SetLimits(0, 10, TRUE);
    EXPECT_EQ(spinner_->GetIntValue(), 10);
    EXPECT_EQ(TextOf(edit_), "10");
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(Spinner, DraggingStepsOncePerPixelWhileHeld) {
    Setup(EDITTYPE_INT, -1000, 1000, 1);
    spinner_->SetValue(0, FALSE);
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MousePosition(5, 4));
    EXPECT_EQ(spinner_->GetIntValue(), 1); // the click itself
    // Dragging counts from the press point and the value held before the press. 20 pixels up from
    // y 4 gives 0 + 20, replacing the click's own step; y 34 later gives 0 - 30.
    SendMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MousePosition(5, -16));
    EXPECT_EQ(spinner_->GetIntValue(), 20);
    SendMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MousePosition(5, 34));
    EXPECT_EQ(spinner_->GetIntValue(), -30);
    EXPECT_EQ(TextOf(edit_), "-30");
    for (const Received& received : Sent()) {
        EXPECT_EQ(received.wParam, Wp(SPINNER_ID, 1));
    }
    const std::size_t whileHeld = Sent().size();
    // One in-progress notification each for the press and the two moves.
    EXPECT_EQ(whileHeld, 3u);
    SendMessageA(window_, WM_LBUTTONUP, 0, MousePosition(5, 34));
    ASSERT_EQ(Sent().size(), whileHeld + 1);
    EXPECT_EQ(Sent().back().wParam, Wp(SPINNER_ID, 0));
    // Release sends the finished change and leaves no window holding the mouse capture.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Spinner, DisabledIgnoresClicksAndDisablesItsEdit) {
    Setup(EDITTYPE_INT, 0, 10, 1);
    spinner_->SetValue(5, FALSE);
    // Disabling the spinner also disables its linked edit, and enabling it again restores the
    // edit.
    EnableWindow(window_, FALSE);
    EXPECT_EQ(IsWindowEnabled(edit_), 0);
    Click(2);
    EXPECT_EQ(spinner_->GetIntValue(), 5);
    EXPECT_TRUE(Sent().empty());
    EnableWindow(window_, TRUE);
    EXPECT_NE(IsWindowEnabled(edit_), 0);
}

// Text placed in the edit, whether Enter or loss of focus commits it, and the value, text and
// notification expected as a result.
struct TypedCase {
    const char* name;
    int type;
    const char* typed;
    bool byEnter;
    double expected;
    const char* shown;
    bool notified;
};

void PrintTo(const TypedCase& c, std::ostream* out) {
    *out << c.name;
}

class SpinnerTyping : public Spinner, public testing::WithParamInterface<TypedCase> {};

TEST_P(SpinnerTyping, TextIsParsedClampedAndShown) {
    const TypedCase& c = GetParam();
    // Limits are -1..100. The starting value of 3 is what unparsable text or an equal value leaves
    // in place.
    Setup(c.type, -1, 100, 0.1F);
    spinner_->SetValue(3.0F, FALSE);
    SetFocus(edit_);
    SetWindowTextA(edit_, c.typed);
    if (c.byEnter) {
        // Both the key-down and the character are sent, as a real Enter key produces both.
        SendMessageA(edit_, WM_KEYDOWN, VK_RETURN, 0x001C0001);
        SendMessageA(edit_, WM_CHAR, VK_RETURN, 0x001C0001);
    } else {
        // Moving focus to the parent commits the text the same way leaving the field does.
        SetFocus(parent_.Handle());
        EXPECT_NE(GetFocus(), edit_);
    }
    EXPECT_NEAR(spinner_->GetFloatValue(), c.expected, 1e-6);
    EXPECT_EQ(TextOf(edit_), c.shown);
    if (c.notified) {
        ASSERT_EQ(Sent().size(), 1u);
        EXPECT_EQ(Sent()[0].message, CC_SPINNER_CHANGE);
        EXPECT_EQ(Sent()[0].wParam, Wp(SPINNER_ID, 0));
        EXPECT_EQ(Sent()[0].lParam, Lp(window_));
    } else {
        EXPECT_TRUE(Sent().empty());
    }
}

// Committing trims spaces, rounds ints to the nearest value (6.6 to 7) and clamps (250 to 100, -7
// to -1). For unparsable text it keeps the value and restores the text. It notifies only when the
// value changes, so 3.00 against 3 sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, SpinnerTyping,
    testing::Values(TypedCase{"IntEnterClamped", EDITTYPE_INT, "250", true, 100, "100", true},
                    TypedCase{"IntFocusLoss", EDITTYPE_INT, " 42 ", false, 42, "42", true},
                    TypedCase{"IntRounded", EDITTYPE_INT, "6.6", true, 7, "7", true},
                    TypedCase{"FloatEnter", EDITTYPE_FLOAT, "0.3333333", true, 0.3333333, "0.333",
                              true},
                    TypedCase{"FloatClampedLow", EDITTYPE_FLOAT, "-7", false, -1, "-1.0", true},
                    TypedCase{"FloatGarbage", EDITTYPE_FLOAT, "abc", false, 3, "3.0", false},
                    TypedCase{"FloatSameValue", EDITTYPE_FLOAT, "3.00", true, 3, "3.0", false}),
    CaseName{});

// ---------------------------------------------------------------- swatch

class Swatch : public Controls {
  protected:
    void SetUp() override {
        Controls::SetUp();
        window_ = parent_.Add(COLORSWATCH_CLASS_NAME, "", 0, 20, 20, 60, 30, SWATCH_ID);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        DestroyWindow(window_);
        Controls::TearDown();
    }
    HWND window_ = nullptr;
};

TEST_F(Swatch, HoldsAndPaintsItsColour) {
    IColorSwatch* swatch = GetIColorSwatch(window_, RGB(10, 120, 200), "Birth Glow Color");
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->GetColor(), RGB(10, 120, 200));
    // PrintedPixel has the swatch paint for WM_PRINTCLIENT, so the result does not depend on what
    // is currently on screen. (3, 3) is already inside the colour, while (0, 0) is on the edge.
    EXPECT_EQ(PrintedPixel(window_, 30, 15), RGB(10, 120, 200));
    EXPECT_EQ(PrintedPixel(window_, 3, 3), RGB(10, 120, 200));
    EXPECT_NE(PrintedPixel(window_, 0, 0), RGB(10, 120, 200)); // the sunken edge

    swatch->SetColor(RGB(250, 5, 5));
    EXPECT_EQ(swatch->GetColor(), RGB(250, 5, 5));
    // UpdateWindow carries out the repaint SetColor asked for, so GetPixel on the window DC sees
    // the new colour on screen as well.
    UpdateWindow(window_);
    const HDC dc = GetDC(window_);
    EXPECT_EQ(GetPixel(dc, 30, 15), RGB(250, 5, 5));
    ReleaseDC(window_, dc);

    // Disabled: greyed and hatched, no pixel of the plain colour left.
    EnableWindow(window_, FALSE);
    int width = 0;
    int height = 0;
    const std::vector<COLORREF> pixels = controls_test::PrintedClient(window_, width, height);
    int plain = 0;
    for (const COLORREF pixel : pixels) {
        plain += pixel == RGB(250, 5, 5) ? 1 : 0;
    }
    // Any pixel of the plain colour left would mean disabling did not change how the swatch
    // paints.
    EXPECT_EQ(plain, 0);
    ReleaseIColorSwatch(swatch);
}

// Drives the colour picker from a timer that runs inside its modal loop.
struct PickerScript {
    bool accept = false;
    COLORREF color = 0;
    int dialogsSeen = 0;
    std::string caption;
    // The picker already acted on, so later timer ticks while it is closing do not count it again.
    HWND handled = nullptr;
};
// A global because the timer callback gets no user pointer; each test resets it before starting a
// timer.
PickerScript script;

BOOL CALLBACK FindPicker(HWND window, LPARAM found) {
    // #32770 is the standard dialog class; the first visible one on this thread is taken as the
    // picker.
    if (IsWindowVisible(window) != 0 && ClassOf(window) == "#32770") {
        *reinterpret_cast<HWND*>(found) = window;
        // Returning FALSE stops the enumeration once a picker is found.
        return FALSE;
    }
    return TRUE;
}

// Runs every 50 ms from whichever message loop is dispatching, including the picker's modal loop,
// so it can drive the dialog while the swatch's call is still blocked inside it.
void CALLBACK DrivePicker(HWND, UINT, UINT_PTR, DWORD) {
    HWND picker = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindPicker, reinterpret_cast<LPARAM>(&picker));
    if (picker == nullptr || picker == script.handled) {
        return;
    }
    script.handled = picker;
    ++script.dialogsSeen;
    script.caption = TextOf(picker);
    if (script.accept) {
        // The picker's red, green and blue fields.
        SetDlgItemInt(picker, 706, GetRValue(script.color), FALSE);
        SetDlgItemInt(picker, 707, GetGValue(script.color), FALSE);
        SetDlgItemInt(picker, 708, GetBValue(script.color), FALSE);
        // Posting rather than sending lets the modal loop handle the button and return normally.
        PostMessageA(picker, WM_COMMAND, Wp(IDOK, BN_CLICKED), Lp(GetDlgItem(picker, IDOK)));
    } else {
        PostMessageA(picker, WM_COMMAND, Wp(IDCANCEL, BN_CLICKED),
                     Lp(GetDlgItem(picker, IDCANCEL)));
    }
}

enum class Trigger { Mouse, Space, BmClick };

struct PickerCase {
    const char* name;
    Trigger trigger;
    bool accept;
};

void PrintTo(const PickerCase& c, std::ostream* out) {
    *out << c.name;
}

class SwatchPicker : public Swatch, public testing::WithParamInterface<PickerCase> {};

TEST_P(SwatchPicker, OpensTitledAndTakesThePickedColour) {
    const PickerCase& c = GetParam();
    IColorSwatch* swatch = GetIColorSwatch(window_, RGB(20, 40, 60), "Death Glow Color");
    ASSERT_NE(swatch, nullptr);
    script = PickerScript{};
    script.accept = c.accept;
    script.color = RGB(0, 0, 255);
    // A thread timer with no window, so DrivePicker is dispatched by any loop on this thread, the
    // modal one included.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, DrivePicker);
    switch (c.trigger) {
    case Trigger::Mouse:
        SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MousePosition(10, 10));
        SendMessageA(window_, WM_LBUTTONUP, 0, MousePosition(10, 10));
        break;
    case Trigger::Space:
        SendMessageA(window_, WM_KEYDOWN, VK_SPACE, 0x00390001);
        break;
    case Trigger::BmClick:
        SendMessageA(window_, BM_CLICK, 0, 0);
        break;
    }
    // Each trigger returns only after the modal picker has closed, so the script has finished by
    // this point.
    KillTimer(nullptr, timer);
    EXPECT_EQ(script.dialogsSeen, 1);
    EXPECT_EQ(script.caption, "Death Glow Color");
    if (c.accept) {
        // Accepting stores and paints the picked colour and sends the parent one WM_COMMAND with
        // notification code 0.
        EXPECT_EQ(swatch->GetColor(), RGB(0, 0, 255));
        EXPECT_EQ(PrintedPixel(window_, 30, 15), RGB(0, 0, 255));
        ASSERT_EQ(Log().size(), 1u);
        EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_COMMAND));
        EXPECT_EQ(Log()[0].wParam, Wp(SWATCH_ID, 0));
        EXPECT_EQ(Log()[0].lParam, Lp(window_));
    } else {
        // Cancelling keeps the old colour and sends nothing.
        EXPECT_EQ(swatch->GetColor(), RGB(20, 40, 60));
        EXPECT_TRUE(Log().empty());
    }
    ReleaseIColorSwatch(swatch);
}

INSTANTIATE_TEST_SUITE_P(Table, SwatchPicker,
                         testing::Values(PickerCase{"MouseOk", Trigger::Mouse, true},
                                         PickerCase{"MouseCancel", Trigger::Mouse, false},
                                         PickerCase{"SpaceOk", Trigger::Space, true},
                                         PickerCase{"BmClickCancel", Trigger::BmClick, false}),
                         CaseName{});

TEST_F(Swatch, DisabledIgnoresClicks) {
    IColorSwatch* swatch = GetIColorSwatch(window_, RGB(20, 40, 60), "Title");
    EnableWindow(window_, FALSE);
    script = PickerScript{};
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, DrivePicker);
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MousePosition(10, 10));
    SendMessageA(window_, WM_LBUTTONUP, 0, MousePosition(10, 10));
    // Neither the mouse nor BM_CLICK opens a picker on a disabled swatch; the timer would have
    // counted any dialog that appeared.
    SendMessageA(window_, BM_CLICK, 0, 0);
    KillTimer(nullptr, timer);
    EXPECT_EQ(script.dialogsSeen, 0);
    EXPECT_TRUE(Log().empty());
    ReleaseIColorSwatch(swatch);
}

// ---------------------------------------------------------------- button

// An image list of 16 x 16 solid squares, one per colour.
HIMAGELIST SolidImages(const std::vector<COLORREF>& colors) {
    const HIMAGELIST images =
        ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, static_cast<int>(colors.size()), 0);
    const HDC screen = GetDC(nullptr);
    for (const COLORREF color : colors) {
        // A fresh DC and bitmap for each colour; the bitmap is selected out again before it is
        // added to the list.
        const HDC dc = CreateCompatibleDC(screen);
        const HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
        const HGDIOBJ previous = SelectObject(dc, bitmap);
        const HBRUSH brush = CreateSolidBrush(color);
        const RECT box{0, 0, 16, 16};
        FillRect(dc, &box, brush);
        DeleteObject(brush);
        SelectObject(dc, previous);
        // Magenta is the mask colour. None of the test colours is magenta, so every pixel of each
        // square stays opaque.
        ImageList_AddMasked(images, bitmap, RGB(255, 0, 255));
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    ReleaseDC(nullptr, screen);
    return images;
}

// Distinct solid colours, so the centre pixel tells which image the button drew.
const COLORREF RED = RGB(200, 0, 0);
const COLORREF GREEN = RGB(0, 160, 0);
const COLORREF BLUE = RGB(0, 0, 200);
const COLORREF YELLOW = RGB(220, 220, 0);

class Button : public Controls {
  protected:
    void SetUp() override {
        Controls::SetUp();
        window_ = parent_.Add(CUSTBUTTON_CLASS_NAME, "", 0, 100, 20, 40, 30, BUTTON_ID);
        ASSERT_NE(window_, nullptr);
        button_ = GetICustButton(window_);
        ASSERT_NE(button_, nullptr);
    }
    void TearDown() override {
        ReleaseICustButton(button_);
        DestroyWindow(window_);
        if (images_ != nullptr) {
            ImageList_Destroy(images_);
        }
        Controls::TearDown();
    }
    // The middle of the 40 x 30 button, where its face or image shows.
    COLORREF Centre() const { return PrintedPixel(window_, 20, 15); }

    HWND window_ = nullptr;
    ICustButton* button_ = nullptr;
    HIMAGELIST images_ = nullptr;
};

struct ClickCase {
    const char* name;
    int type;
    int clicks;
    int checked;
};

void PrintTo(const ClickCase& c, std::ostream* out) {
    *out << c.name;
}

class ButtonClicks : public Button, public testing::WithParamInterface<ClickCase> {};

TEST_P(ButtonClicks, BmClickNotifiesAndToggleChecks) {
    const ClickCase& c = GetParam();
    button_->SetType(c.type);
    for (int i = 0; i < c.clicks; ++i) {
        SendMessageA(window_, BM_CLICK, 0, 0);
    }
    EXPECT_EQ(button_->IsChecked(), c.checked);
    // Every BM_CLICK sends one BN_CLICKED, whatever the button type.
    ASSERT_EQ(Log().size(), static_cast<std::size_t>(c.clicks));
    for (const Received& received : Log()) {
        EXPECT_EQ(received.message, static_cast<UINT>(WM_COMMAND));
        EXPECT_EQ(received.wParam, Wp(BUTTON_ID, BN_CLICKED));
        EXPECT_EQ(received.lParam, Lp(window_));
    }
}

// A check button toggles on each click, so an odd number of clicks ends checked; a push button
// never stays checked.
INSTANTIATE_TEST_SUITE_P(Table, ButtonClicks,
                         testing::Values(ClickCase{"PushTwice", CUSTBUTTON_PUSH, 2, 0},
                                         ClickCase{"CheckOnce", CUSTBUTTON_CHECK, 1, 1},
                                         ClickCase{"CheckTwice", CUSTBUTTON_CHECK, 2, 0},
                                         ClickCase{"CheckThrice", CUSTBUTTON_CHECK, 3, 1}),
                         CaseName{});

TEST_F(Button, MouseClickCountsOnlyWhenReleasedInside) {
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MousePosition(5, 5));
    SendMessageA(window_, WM_LBUTTONUP, 0, MousePosition(5, 5));
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].wParam, Wp(BUTTON_ID, BN_CLICKED));
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MousePosition(5, 5));
    // Moving to x 80, outside the 40-pixel width, before the release cancels the click.
    SendMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MousePosition(80, 5));
    SendMessageA(window_, WM_LBUTTONUP, 0, MousePosition(80, 5));
    EXPECT_EQ(Log().size(), 1u);
}

TEST_F(Button, DisabledIgnoresClicksUntilEnabled) {
    button_->SetType(CUSTBUTTON_CHECK);
    // Disable turns off the window itself, so BM_CLICK neither checks the button nor notifies.
    button_->Disable();
    EXPECT_EQ(IsWindowEnabled(window_), 0);
    SendMessageA(window_, BM_CLICK, 0, 0);
    EXPECT_EQ(button_->IsChecked(), 0);
    EXPECT_TRUE(Log().empty());
    button_->Enable(1);
    EXPECT_NE(IsWindowEnabled(window_), 0);
    SendMessageA(window_, BM_CLICK, 0, 0);
    EXPECT_EQ(button_->IsChecked(), 1);
    // Enable(0) disables the window, just as Disable does.
    button_->Enable(0);
    EXPECT_EQ(IsWindowEnabled(window_), 0);
}

TEST_F(Button, CheckedCheckButtonsShowTheHighlightColour) {
    button_->SetType(CUSTBUTTON_CHECK);
    button_->SetHighlightColor(RGB(0, 200, 120));
    // Unchecked, the button shows the system button face; checked, it shows the highlight colour
    // set here.
    EXPECT_EQ(Centre(), GetSysColor(COLOR_BTNFACE));
    button_->SetCheck(1);
    EXPECT_EQ(button_->IsChecked(), 1);
    EXPECT_EQ(Centre(), RGB(0, 200, 120));
    EXPECT_TRUE(Log().empty()); // SetCheck does not notify
    // The colour manager's check highlight keeps its own value whatever one button uses, and a
    // system colour id reads the same as GetSysColor.
    EXPECT_EQ(GetColorManager()->GetColor(COLOR_CHECK_HIGHLIGHT), RGB(255, 200, 80));
    EXPECT_EQ(GetColorManager()->GetColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW));
}

struct FaceCase {
    const char* name;
    int checked;
    bool enabled;
    COLORREF expected;
};

void PrintTo(const FaceCase& c, std::ostream* out) {
    *out << c.name;
}

class ButtonFaces : public Button, public testing::WithParamInterface<FaceCase> {};

TEST_P(ButtonFaces, ImagesFollowTheState) {
    const FaceCase& c = GetParam();
    images_ = SolidImages({RED, GREEN, BLUE, YELLOW});
    button_->SetType(CUSTBUTTON_CHECK);
    // The cases expect the four images in this order: normal RED, pressed GREEN, disabled BLUE,
    // disabled and pressed YELLOW.
    button_->SetImages(images_, 0, 1, 2, 3, 16, 16);
    EXPECT_EQ(button_->GetImages(), images_);
    button_->SetCheck(c.checked);
    button_->Enable(c.enabled ? 1 : 0);
    EXPECT_EQ(Centre(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ButtonFaces,
                         testing::Values(FaceCase{"Normal", 0, true, RED},
                                         FaceCase{"Pressed", 1, true, GREEN},
                                         FaceCase{"Disabled", 0, false, BLUE},
                                         FaceCase{"DisabledPressed", 1, false, YELLOW}),
                         CaseName{});

class FlyOff : public Button {
  protected:
    void SetUp() override {
        Button::SetUp();
        images_ = SolidImages({RED, GREEN, BLUE});
        // All four image slots point at image 0, so the centre colour comes from the current
        // fly-off entry's image rather than from the button state.
        button_->SetImages(images_, 0, 0, 0, 0, 16, 16);
        const FlyOffEntry entries[3] = {{0, 0, 0, 0, nullptr, nullptr},
                                        {1, 1, 1, 1, nullptr, nullptr},
                                        {2, 2, 2, 2, nullptr, nullptr}};
        // The tests below expect entry 1 to be current before any pick, shown as GREEN.
        button_->SetFlyOff(3, entries, 300, 1, 0, 3);
    }
    void TearDown() override {
        // Pumping first handles whatever a closed popup queued before the button is released and
        // destroyed.
        PumpMessages();
        Button::TearDown();
    }
};

TEST_F(FlyOff, PickThroughThePopupMessage) {
    EXPECT_EQ(button_->GetCurrentFlyOff(), 1);
    EXPECT_EQ(Centre(), GREEN);
    EXPECT_EQ(GetFlyOffPopup(window_), nullptr);

    // BM_CLICK on a fly-off button opens the popup instead of notifying.
    SendMessageA(window_, BM_CLICK, 0, 0);
    const HWND popup = GetFlyOffPopup(window_);
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(IsWindowVisible(popup), 0);
    // The popup is a top-level window, not a child, placed right below the button with their left
    // edges aligned.
    EXPECT_EQ(GetWindowLongPtrA(popup, GWL_STYLE) & WS_CHILD, 0);
    EXPECT_NE(GetWindowLongPtrA(popup, GWL_STYLE) & WS_POPUP, 0);
    RECT buttonBox{};
    RECT popupBox{};
    GetWindowRect(window_, &buttonBox);
    GetWindowRect(popup, &popupBox);
    EXPECT_EQ(popupBox.top, buttonBox.bottom);
    EXPECT_EQ(popupBox.left, buttonBox.left);
    EXPECT_TRUE(Log().empty());

    // An index past the three entries returns 0 and leaves the popup open.
    EXPECT_EQ(SendMessageA(popup, CC_FLYOFF_PICK, 7, 0), 0); // no such entry
    EXPECT_EQ(GetFlyOffPopup(window_), popup);
    // A valid pick destroys the popup, makes entry 2 current (BLUE) and sends one
    // CBN_FLYOFF_PICKED.
    EXPECT_NE(SendMessageA(popup, CC_FLYOFF_PICK, 2, 0), 0);
    EXPECT_EQ(IsWindow(popup), 0);
    EXPECT_EQ(GetFlyOffPopup(window_), nullptr);
    EXPECT_EQ(button_->GetCurrentFlyOff(), 2);
    EXPECT_EQ(Centre(), BLUE);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(Log()[0].wParam, Wp(BUTTON_ID, CBN_FLYOFF_PICKED));
    // Also fixes the numeric value of CBN_FLYOFF_PICKED.
    EXPECT_EQ(Log()[0].wParam, Wp(BUTTON_ID, 8187));
    EXPECT_EQ(Log()[0].lParam, Lp(window_));
}

TEST_F(FlyOff, MousePressOpensAndAReleaseOnAnEntryPicksIt) {
    // The press alone opens the popup; the pick happens on the release.
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MousePosition(5, 5));
    const HWND popup = GetFlyOffPopup(window_);
    ASSERT_NE(popup, nullptr);
    RECT client{};
    GetClientRect(popup, &client);
    // Three entries in three columns: the middle of the popup is entry 1's.
    SendMessageA(popup, WM_LBUTTONUP, 0, MousePosition(client.right / 2, client.bottom / 2));
    EXPECT_EQ(IsWindow(popup), 0);
    EXPECT_EQ(button_->GetCurrentFlyOff(), 1);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].wParam, Wp(BUTTON_ID, CBN_FLYOFF_PICKED));
}

enum class Dismissal { Escape, EscapeQueued, ClickOutside, CaptureLost, Disable };

class FlyOffDismissal : public FlyOff, public testing::WithParamInterface<Dismissal> {};

TEST_P(FlyOffDismissal, ClosesWithoutAPick) {
    SendMessageA(window_, BM_CLICK, 0, 0);
    const HWND popup = GetFlyOffPopup(window_);
    ASSERT_NE(popup, nullptr);
    switch (GetParam()) {
    case Dismissal::Escape:
        SendMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        break;
    case Dismissal::EscapeQueued:
        // Keys go to the focused window; the popup takes them on the way.
        PostMessageA(parent_.Handle(), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        PumpMessages();
        break;
    case Dismissal::ClickOutside:
        // A point above and to the left of the popup's client area counts as outside it.
        SendMessageA(popup, WM_LBUTTONDOWN, MK_LBUTTON, MousePosition(-30, -40));
        break;
    case Dismissal::CaptureLost:
        // Taking the mouse capture away from the popup closes it.
        SetCapture(parent_.Handle());
        ReleaseCapture();
        break;
    case Dismissal::Disable:
        button_->Disable();
        break;
    }
    // Every dismissal destroys the popup, keeps entry 1 current and logs nothing.
    EXPECT_EQ(IsWindow(popup), 0);
    EXPECT_EQ(GetFlyOffPopup(window_), nullptr);
    EXPECT_EQ(button_->GetCurrentFlyOff(), 1);
    EXPECT_TRUE(Log().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, FlyOffDismissal,
                         testing::Values(Dismissal::Escape, Dismissal::EscapeQueued,
                                         Dismissal::ClickOutside, Dismissal::CaptureLost,
                                         Dismissal::Disable));

TEST_F(FlyOff, DestroyingTheButtonClosesThePopup) {
    SendMessageA(window_, BM_CLICK, 0, 0);
    const HWND popup = GetFlyOffPopup(window_);
    ASSERT_NE(popup, nullptr);
    ReleaseICustButton(button_);
    // The fixture members are set to null, so TearDown passes null to the release and destroy
    // calls instead of handles that are gone.
    button_ = nullptr;
    DestroyWindow(window_);
    window_ = nullptr;
    // Destroying the button also destroys its popup.
    EXPECT_EQ(IsWindow(popup), 0);
}

// ---------------------------------------------------------------- interfaces

TEST_F(Controls, InterfacesAreCountedUntilReleased) {
    const HWND spinnerWindow = parent_.Add(SPINNER_CLASS_NAME, "", 0, 0, 0, 12, 20, 1);
    const HWND buttonWindow = parent_.Add(CUSTBUTTON_CLASS_NAME, "", 0, 20, 0, 30, 20, 2);
    const HWND swatchWindow = parent_.Add(COLORSWATCH_CLASS_NAME, "", 0, 60, 0, 30, 20, 3);
    const HWND editWindow = parent_.Add(CUSTEDIT_CLASS_NAME, "", 0, 100, 0, 30, 20, 4);
    const HWND staticWindow = parent_.Add("STATIC", "", 0, 140, 0, 30, 20, 5);

    // The getters refuse null windows and windows of the wrong class, and a refusal is not
    // counted.
    EXPECT_EQ(GetISpinner(nullptr), nullptr);
    EXPECT_EQ(GetISpinner(buttonWindow), nullptr);
    EXPECT_EQ(GetISpinner(editWindow), nullptr);
    EXPECT_EQ(GetICustButton(staticWindow), nullptr);
    EXPECT_EQ(GetICustButton(parent_.Handle()), nullptr);
    EXPECT_EQ(GetIColorSwatch(spinnerWindow, 0, "x"), nullptr);
    EXPECT_EQ(GetIColorSwatch(nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(OutstandingControlInterfaces(), 0);

    ISpinnerControl* spinner = GetISpinner(spinnerWindow);
    ICustButton* button = GetICustButton(buttonWindow);
    IColorSwatch* swatch = GetIColorSwatch(swatchWindow, RGB(1, 2, 3), "x");
    // A second interface on the same window is counted separately.
    ISpinnerControl* again = GetISpinner(spinnerWindow);
    EXPECT_EQ(OutstandingControlInterfaces(), 4);
    spinner->SetLimits(0, 10, FALSE);
    spinner->SetValue(7, FALSE);
    ReleaseISpinner(spinner);
    ReleaseICustButton(button);
    ReleaseIColorSwatch(swatch);
    EXPECT_EQ(OutstandingControlInterfaces(), 1); // one not released yet
    // Releasing one interface leaves the control's state intact, as seen through the other one.
    EXPECT_EQ(again->GetIntValue(), 7);           // releasing kept the state
    ReleaseISpinner(again);
    // Releasing null is accepted and changes nothing.
    ReleaseISpinner(nullptr);
    EXPECT_EQ(OutstandingControlInterfaces(), 0);

    ICustButton* kept = GetICustButton(buttonWindow);
    // Destroying the window does not remove an unreleased interface from the count; it still has
    // to be released.
    DestroyWindow(buttonWindow);
    EXPECT_EQ(OutstandingControlInterfaces(), 1);
    ReleaseICustButton(kept);
    EXPECT_EQ(OutstandingControlInterfaces(), 0);
}

// ---------------------------------------------------------------- helpers

struct CentreCase {
    const char* name;
    bool withParent;
    int parentLeft;
    int parentTop;
};

void PrintTo(const CentreCase& c, std::ostream* out) {
    *out << c.name;
}

class CenterWindowCases : public Controls, public testing::WithParamInterface<CentreCase> {};

TEST_P(CenterWindowCases, CentresAndStaysOnScreen) {
    const CentreCase& c = GetParam();
    // Hidden windows: placing them is all that is tested.
    const HWND over = CreateWindowExA(0, "STATIC", "", WS_POPUP, c.parentLeft, c.parentTop, 400,
                                      300, nullptr, nullptr, nullptr, nullptr);
    const HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                        nullptr, nullptr);
    CenterWindow(window, c.withParent ? over : nullptr);
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT box{};
    GetWindowRect(window, &box);
    EXPECT_EQ(box.right - box.left, 200);
    // With a parent, the 200 x 100 window is centred in the 400 x 300 parent, 100 pixels in from
    // its left and top. Without one, it is centred in the work area.
    LONG expectedLeft = c.withParent ? c.parentLeft + 100 : (work.left + work.right - 200) / 2;
    LONG expectedTop = c.withParent ? c.parentTop + 100 : (work.top + work.bottom - 100) / 2;
    // The result is then clamped into the work area, so ParentOffRight's left of 5100 becomes
    // work.right - 200, and ParentOffLeftTop's -250 becomes work.left.
    expectedLeft = std::max(work.left, std::min(expectedLeft, work.right - 200));
    expectedTop = std::max(work.top, std::min(expectedTop, work.bottom - 100));
    EXPECT_EQ(box.left, expectedLeft);
    EXPECT_EQ(box.top, expectedTop);
    DestroyWindow(window);
    DestroyWindow(over);
}

INSTANTIATE_TEST_SUITE_P(Table, CenterWindowCases,
                         testing::Values(CentreCase{"OverParent", true, 200, 150},
                                         CentreCase{"Screen", false, 0, 0},
                                         CentreCase{"ParentOffLeftTop", true, -350, -250},
                                         CentreCase{"ParentOffRight", true, 5000, 300}),
                         CaseName{});

// in selects sunken or raised: the shadow colour on the top and left edges and white on the bottom
// and right, or the other way round.
struct FrameCase {
    int in;
    COLORREF topLeft;
    COLORREF bottomRight;
};

class WhiteFrame : public testing::TestWithParam<FrameCase> {};

TEST_P(WhiteFrame, DrawsOnePixelAroundTheBox) {
    const FrameCase& c = GetParam();
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 10, 10);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    const RECT all{0, 0, 10, 10};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The frame is drawn on pixels 1 and 8, just inside the box's right and bottom edge at 9,
    // leaving row and column 0, 9 and the inside black.
    WhiteRect3D(dc, Box2(1, 1, 9, 9), c.in);
    EXPECT_EQ(GetPixel(dc, 1, 1), c.topLeft);
    EXPECT_EQ(GetPixel(dc, 5, 1), c.topLeft);
    EXPECT_EQ(GetPixel(dc, 1, 5), c.topLeft);
    EXPECT_EQ(GetPixel(dc, 8, 5), c.bottomRight);
    EXPECT_EQ(GetPixel(dc, 5, 8), c.bottomRight);
    EXPECT_EQ(GetPixel(dc, 8, 8), c.bottomRight);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0)); // inside untouched
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0)); // outside untouched
    EXPECT_EQ(GetPixel(dc, 9, 9), RGB(0, 0, 0));
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WhiteFrame,
    testing::Values(FrameCase{1, GetSysColor(COLOR_BTNSHADOW), RGB(255, 255, 255)},
                    FrameCase{0, RGB(255, 255, 255), GetSysColor(COLOR_BTNSHADOW)}));

// ---------------------------------------------------------------- picture

// All four controls in one dialog, painted; with CUSTOM_CONTROLS_SCREENSHOT
// set to a file name, the dialog and an open fly-off are saved as a BMP there.
TEST_F(Controls, GalleryPaintsWithoutLeakingGdiObjects) {
    DialogTemplate layout(WS_POPUP | WS_CAPTION | WS_VISIBLE, 30, 30, 190, 84, "Controls");
    layout.Add("STATIC", "Radius", 0, 8, 10, 40, 10, 100);
    layout.Add(CUSTEDIT_CLASS_NAME, "", WS_BORDER | ES_AUTOHSCROLL, 50, 8, 36, 12, EDIT_ID);
    layout.Add(SPINNER_CLASS_NAME, "", 0, 87, 8, 7, 12, SPINNER_ID);
    layout.Add(COLORSWATCH_CLASS_NAME, "", 0, 110, 8, 30, 12, SWATCH_ID);
    // The disabled swatch and button are there so the gallery also paints the disabled looks.
    layout.Add(COLORSWATCH_CLASS_NAME, "", WS_DISABLED, 146, 8, 30, 12, SWATCH_ID + 10);
    layout.Add(CUSTBUTTON_CLASS_NAME, "Push", 0, 8, 30, 40, 14, BUTTON_ID);
    layout.Add(CUSTBUTTON_CLASS_NAME, "Check", 0, 54, 30, 40, 14, BUTTON_ID + 1);
    layout.Add(CUSTBUTTON_CLASS_NAME, "Off", WS_DISABLED, 100, 30, 40, 14, BUTTON_ID + 2);
    layout.Add(CUSTBUTTON_CLASS_NAME, "", 0, 146, 30, 16, 14, BUTTON_ID + 3);
    layout.Add(CUSTBUTTON_CLASS_NAME, "", 0, 166, 30, 16, 14, BUTTON_ID + 4);
    const HWND dialog =
        CreateDialogIndirectParamA(GetModuleHandleA(nullptr), layout.Get(), parent_.Handle(),
                                   controls_test::RecordingDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    const HIMAGELIST images = SolidImages({RED, GREEN, BLUE, YELLOW});
    ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, SPINNER_ID));
    spinner->LinkToEdit(GetDlgItem(dialog, EDIT_ID), EDITTYPE_FLOAT);
    spinner->SetLimits(0.0F, 50.0F, FALSE);
    spinner->SetValue(12.5F, FALSE);
    IColorSwatch* birth = GetIColorSwatch(GetDlgItem(dialog, SWATCH_ID), RGB(255, 140, 0), "B");
    IColorSwatch* death =
        GetIColorSwatch(GetDlgItem(dialog, SWATCH_ID + 10), RGB(40, 90, 255), "D");
    ICustButton* check = GetICustButton(GetDlgItem(dialog, BUTTON_ID + 1));
    check->SetType(CUSTBUTTON_CHECK);
    check->SetCheck(1);
    ICustButton* imaged = GetICustButton(GetDlgItem(dialog, BUTTON_ID + 3));
    imaged->SetImages(images, 0, 1, 2, 3, 16, 16);
    ICustButton* flyOff = GetICustButton(GetDlgItem(dialog, BUTTON_ID + 4));
    flyOff->SetImages(images, 0, 0, 0, 0, 16, 16);
    const FlyOffEntry entries[4] = {{0, 0, 0, 0, nullptr, nullptr},
                                    {1, 1, 1, 1, nullptr, nullptr},
                                    {2, 2, 2, 2, nullptr, nullptr},
                                    {3, 3, 3, 3, nullptr, nullptr}};
    flyOff->SetFlyOff(4, entries, 300, 2, 0, 2);

    RedrawWindow(dialog, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages();
    // Counted after one full paint and pump, so only growth across repeated paints fails the
    // check.
    const DWORD gdiBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    for (int i = 0; i < 20; ++i) {
        RedrawWindow(dialog, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    // GetGuiResources returns 0 when it cannot report a count, and the check is skipped in that
    // case.
    if (gdiBefore != 0) {
        EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdiBefore);
    }

    SendMessageA(GetDlgItem(dialog, BUTTON_ID + 4), BM_CLICK, 0, 0);
    const HWND popup = GetFlyOffPopup(GetDlgItem(dialog, BUTTON_ID + 4));
    ASSERT_NE(popup, nullptr);
    RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpMessages();

    // Reads the screen pixel by pixel over the union of both rectangles, so the dialog and the
    // popup, which lies outside the dialog, end up in one image.
    if (const char* path = std::getenv("CUSTOM_CONTROLS_SCREENSHOT"); path != nullptr) {
        RECT dialogBox{};
        RECT popupBox{};
        GetWindowRect(dialog, &dialogBox);
        GetWindowRect(popup, &popupBox);
        RECT both{};
        UnionRect(&both, &dialogBox, &popupBox);
        int width = static_cast<int>(both.right - both.left);
        int height = static_cast<int>(both.bottom - both.top);
        std::vector<COLORREF> pixels(static_cast<std::size_t>(width * height), RGB(0, 0, 0));
        const HDC screen = GetDC(nullptr);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                pixels[static_cast<std::size_t>(y * width + x)] =
                    GetPixel(screen, both.left + x, both.top + y);
            }
        }
        ReleaseDC(nullptr, screen);
        EXPECT_TRUE(controls_test::WriteBmp(path, pixels, width, height));
    }

    // Escape closes the popup before the button interfaces are released and the dialog is
    // destroyed.
    SendMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    ReleaseISpinner(spinner);
    ReleaseIColorSwatch(birth);
    ReleaseIColorSwatch(death);
    ReleaseICustButton(check);
    ReleaseICustButton(imaged);
    ReleaseICustButton(flyOff);
    DestroyWindow(dialog);
    // The image list is destroyed last, once no button is left to draw from it.
    ImageList_Destroy(images);
}

} // namespace
