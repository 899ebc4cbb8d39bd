// The dialogs' controls as a user meets them: spinner limits and steps when
// typing or clicking past an end, the colour pickers' titles, the faces that
// the curve buttons and the curve-type fly-off show, and the graph's middle
// line.

#include "dialog_fixture.h"
#include "sdk/custom_controls.h"
#include "ui/curve_editor.h"
#include "ui/edit_curves.h"
#include "ui/resource_ids.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// --- Spinners -------------------------------------------------------------

// One user action on a spinner: text typed into its edit field (confirmed
// with Enter), or else one click on an arrow (+1 up, −1 down).
struct SpinnerCase {
    // Also used as the test name suffix and as the printed form of the case.
    const char* name;
    int spinner;
    // 0 in clicking cases, since Act reads it only when text is typed.
    int edit;
    double stored; // the setting before the dialog opens
    const char* typed;
    // Used only when typed is null.
    int click;
    double expected; // the setting after OK
};

void PrintTo(const SpinnerCase& c, std::ostream* out) {
    *out << c.name;
}

std::string NameOf(const testing::TestParamInfo<SpinnerCase>& info) {
    return info.param.name;
}

// The setting behind each spinner of the setup dialog, as a double.
void StoreSetting(GlowSettings& settings, int spinner, double value) {
    // Integer settings truncate the double. An unknown spinner fails the test.
    switch (spinner) {
    case IDC_EFFECT_CHANNEL_SPIN:
        settings.effectChannel = static_cast<std::int32_t>(value);
        break;
    case IDC_BIRTH_SIZE_SPIN:
        settings.birthSize = static_cast<std::int32_t>(value);
        break;
    case IDC_DEATH_SIZE_SPIN:
        settings.deathSize = static_cast<std::int32_t>(value);
        break;
    case IDC_BIRTH_STRENGTH_SPIN:
        settings.birthStrength = static_cast<float>(value);
        break;
    case IDC_DEATH_STRENGTH_SPIN:
        settings.deathStrength = static_cast<float>(value);
        break;
    default:
        FAIL() << "no setting for spinner " << spinner;
    }
}

// The default value matches no case's expected value, so an unmapped spinner fails the comparison.
double ReadSetting(const GlowSettings& settings, int spinner) {
    switch (spinner) {
    case IDC_EFFECT_CHANNEL_SPIN:
        return settings.effectChannel;
    case IDC_BIRTH_SIZE_SPIN:
        return settings.birthSize;
    case IDC_DEATH_SIZE_SPIN:
        return settings.deathSize;
    case IDC_BIRTH_STRENGTH_SPIN:
        return settings.birthStrength;
    case IDC_DEATH_STRENGTH_SPIN:
        return settings.deathStrength;
    default:
        return -12345.0;
    }
}

// Typed text takes precedence; the arrow is clicked only when nothing is typed.
void Act(HWND dialog, const SpinnerCase& c) {
    if (c.typed != nullptr) {
        TypeIntoEdit(dialog, c.edit, c.typed);
    } else {
        ClickSpinnerArrow(dialog, c.spinner, c.click);
    }
}

class SetupSpinners : public DialogTest, public testing::WithParamInterface<SpinnerCase> {};

TEST_P(SetupSpinners, KeepTheirLimitsAndStepsAgainstTheUser) {
    const SpinnerCase& c = GetParam();
    StoreSetting(filter_.Settings(), c.spinner, c.stored);
    // RunSetup is expected to return 1 after OK.
    EXPECT_EQ(RunSetup({OnDialog(SETUP,
                                 [&](HWND d) {
                                     Act(d, c);
                                     PostClick(d, IDOK);
                                 })}),
              1);
    // Integer settings widen exactly. A strength is a float widened to double, so an expected
    // 1.05f demands exactly the float nearest 1.05.
    EXPECT_EQ(ReadSetting(filter_.Settings(), c.spinner), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    UserActions, SetupSpinners,
    testing::Values(
        SpinnerCase{"channelTypedAboveItsTop", IDC_EFFECT_CHANNEL_SPIN, IDC_EFFECT_CHANNEL_EDIT, 7,
                    "300", 0, 250},
        SpinnerCase{"channelTypedBelowItsBottom", IDC_EFFECT_CHANNEL_SPIN, IDC_EFFECT_CHANNEL_EDIT,
                    7, "0", 0, 1},
        SpinnerCase{"channelClickedDownAtItsBottom", IDC_EFFECT_CHANNEL_SPIN, 0, 1, nullptr, -1, 1},
        SpinnerCase{"channelClickedUpFromTheUnsetDefault", IDC_EFFECT_CHANNEL_SPIN, 0, 0, nullptr,
                    +1, 1},
        SpinnerCase{"birthSizeTypedAboveItsTop", IDC_BIRTH_SIZE_SPIN, IDC_BIRTH_SIZE_EDIT, 5, "101",
                    0, 100},
        SpinnerCase{"birthSizeStepsByOne", IDC_BIRTH_SIZE_SPIN, 0, 5, nullptr, +1, 6},
        SpinnerCase{"deathSizeTypedBelowZero", IDC_DEATH_SIZE_SPIN, IDC_DEATH_SIZE_EDIT, 5, "-5", 0,
                    0},
        SpinnerCase{"deathSizeClickedUpAtItsTop", IDC_DEATH_SIZE_SPIN, 0, 100, nullptr, +1, 100},
        SpinnerCase{"birthStrengthStepsByTheScale", IDC_BIRTH_STRENGTH_SPIN, 0, 1.0, nullptr, +1,
                    1.05f},
        SpinnerCase{"birthStrengthTypedAboveItsTop", IDC_BIRTH_STRENGTH_SPIN,
                    IDC_BIRTH_STRENGTH_EDIT, 1.0, "11", 0, 10.0},
        SpinnerCase{"deathStrengthClickedDownAtZero", IDC_DEATH_STRENGTH_SPIN, 0, 0.0, nullptr, -1,
                    0.0},
        SpinnerCase{"deathStrengthClickedUpAtItsTop", IDC_DEATH_STRENGTH_SPIN, 0, 10.0, nullptr, +1,
                    10.0},
        SpinnerCase{"deathStrengthTypedBelowZero", IDC_DEATH_STRENGTH_SPIN, IDC_DEATH_STRENGTH_EDIT,
                    2.0, "-1", 0, 0.0}),
    NameOf);

// The curve editor's clip spinners, on the size curve: 0 to 1 in steps of 0.01.
double ReadClip(const GlowCurve& curve, int spinner) {
    // Any spinner other than the low clip reads the high clip.
    return spinner == IDC_LOW_CLIP_SPIN ? curve.low : curve.high;
}

class ClipSpinners : public DialogTest, public testing::WithParamInterface<SpinnerCase> {};

TEST_P(ClipSpinners, KeepTheirLimitsAndStepsAgainstTheUser) {
    const SpinnerCase& c = GetParam();
    GlowCurve& curve = filter_.Settings().sizeCurve;
    (c.spinner == IDC_LOW_CLIP_SPIN ? curve.low : curve.high) = static_cast<float>(c.stored);
    // Opens the size curve editor, acts, accepts with OK, waits for the editor to close, then
    // cancels the setup dialog.
    RunSetup({
        OnDialog(SETUP, [](HWND d) { PostClick(d, IDC_SIZE_CURVE); }),
        OnDialog(EDITOR,
                 [&](HWND e) {
                     Act(e, c);
                     PostClick(e, IDOK);
                 }),
        UntilClosed(EDITOR),
        OnDialog(SETUP, [](HWND d) { PostClick(d, IDCANCEL); }),
    });
    // Read after the setup dialog is cancelled, so the editor's OK must already have stored the
    // clip.
    EXPECT_EQ(ReadClip(filter_.Settings().sizeCurve, c.spinner), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    UserActions, ClipSpinners,
    testing::Values(
        SpinnerCase{"lowStepsByAHundredth", IDC_LOW_CLIP_SPIN, 0, 0.5, nullptr, +1, 0.51f},
        SpinnerCase{"lowClickedDownAtZero", IDC_LOW_CLIP_SPIN, 0, 0.0, nullptr, -1, 0.0},
        SpinnerCase{"lowTypedAboveOne", IDC_LOW_CLIP_SPIN, IDC_LOW_CLIP_EDIT, 0.0, "2", 0, 1.0},
        SpinnerCase{"highClickedUpAtOne", IDC_HIGH_CLIP_SPIN, 0, 1.0, nullptr, +1, 1.0},
        SpinnerCase{"highStepsDownByAHundredth", IDC_HIGH_CLIP_SPIN, 0, 1.0, nullptr, -1, 0.99f},
        SpinnerCase{"highTypedBelowZero", IDC_HIGH_CLIP_SPIN, IDC_HIGH_CLIP_EDIT, 1.0, "-0.5", 0,
                    0.0}),
    NameOf);

// --- Colour swatches --------------------------------------------------------

TEST_F(DialogTest, EachSwatchOpensThePickerUnderItsOwnTitle) {
    // The user colour source is set first, so both swatches can be clicked.
    filter_.Settings().colorSource = COLOR_SOURCE_USER;
    const std::string birth = "Birth Glow Color";
    const std::string death = "Death Glow Color";
    // Each picker is found by its title and cancelled. Cancelling the setup dialog makes RunSetup
    // return 0.
    EXPECT_EQ(RunSetup({
                  OnDialog(SETUP, [](HWND d) { PostClick(d, IDC_BIRTH_COLOR); }),
                  OnDialog(birth, [](HWND picker) { PostClick(picker, IDCANCEL); }),
                  UntilClosed(birth),
                  OnDialog(SETUP, [](HWND d) { PostClick(d, IDC_DEATH_COLOR); }),
                  OnDialog(death, [](HWND picker) { PostClick(picker, IDCANCEL); }),
                  UntilClosed(death),
                  OnDialog(SETUP, [](HWND d) { PostClick(d, IDCANCEL); }),
              }),
              0);
}

// --- Button faces -----------------------------------------------------------

// Paints a button in one state and leaves the state again.
using PaintState = std::function<std::vector<COLORREF>(HWND)>;

std::vector<COLORREF> AtRest(HWND button) {
    // Focus goes to OK first, so every picture of a button is taken with the same focus.
    SetFocus(GetDlgItem(GetParent(button), IDOK));
    return Painted(button);
}

// Presses, paints, then leaves the pressed state. A fly-off's popup is destroyed; a plain button
// is released outside itself.
std::vector<COLORREF> HeldDown(HWND button) {
    SetFocus(GetDlgItem(GetParent(button), IDOK));
    PressDown(button); // a fly-off button opens its popup here
    std::vector<COLORREF> painted = Painted(button);
    if (HWND popup = GetFlyOffPopup(button)) {
        DestroyWindow(popup);
    } else {
        ReleaseOutside(button);
    }
    return painted;
}

// Which image of the button's list `painted` shows: the one that paints the
// same pixels in `state` when the button is given it for every face (as a
// single fly-off entry when `flyOff`). Changes the button's faces, so every
// picture of a button must be taken before the first call for it.
int ImageOf(HWND button, const std::vector<COLORREF>& painted, const PaintState& state,
            bool flyOff) {
    // Gives every face of the button one image at a time, repaints it in the given state, and
    // returns the first image whose paint matches, or −1 if none does. The control is released
    // again before returning.
    ICustButton* control = GetICustButton(button);
    HIMAGELIST images = control->GetImages();
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(images, &width, &height);
    int found = -1;
    for (int image = 0; image < ImageList_GetImageCount(images) && found < 0; ++image) {
        if (flyOff) {
            const FlyOffEntry only{image, image, image, image, nullptr, nullptr};
            control->SetFlyOff(1, &only, 0, 0, 6, 1);
        } else {
            control->SetImages(images, image, image, image, image, width, height);
        }
        if (state(button) == painted) {
            found = image;
        }
    }
    ReleaseICustButton(control);
    return found;
}

// All pictures are taken before the first ImageOf call, since ImageOf replaces the faces.
TEST_F(DialogTest, CurveButtonsShowTheirNormalPressedAndDisabledFaces) {
    RunSetup({OnDialog(SETUP, [](HWND d) {
        HWND size = GetDlgItem(d, IDC_SIZE_CURVE);
        HWND strength = GetDlgItem(d, IDC_STRENGTH_CURVE);
        HWND color = GetDlgItem(d, IDC_COLOR_CURVE);
        const auto sizeAtRest = AtRest(size);
        const auto sizeHeld = HeldDown(size);
        const auto strengthAtRest = AtRest(strength);
        const auto colorForMaterial = AtRest(color); // disabled
        SendMessageA(GetDlgItem(d, IDC_COLOR_USER), BM_CLICK, 0, 0);
        const auto colorForUser = AtRest(color);
        const auto colorHeld = HeldDown(color);

        EXPECT_EQ(ImageOf(size, sizeAtRest, AtRest, false), 0);
        EXPECT_EQ(ImageOf(size, sizeHeld, HeldDown, false), 1);
        EXPECT_EQ(ImageOf(strength, strengthAtRest, AtRest, false), 0);
        EXPECT_EQ(ImageOf(color, colorForUser, AtRest, false), 0);
        EXPECT_EQ(ImageOf(color, colorHeld, HeldDown, false), 1);
        SendMessageA(GetDlgItem(d, IDC_COLOR_MATERIAL), BM_CLICK, 0, 0);
        // Material is chosen again so the button paints disabled while image 2 is searched for.
        EXPECT_EQ(ImageOf(color, colorForMaterial, AtRest, false), 2);
        PostClick(d, IDCANCEL);
    })});
}

TEST_F(DialogTest, TheCurveTypeFlyOffShowsTheImageOfEachType) {
    filter_.Settings().sizeCurve.type = CURVE_EASE_OUT;
    RunSetup({
        OnDialog(SETUP, [](HWND d) { PostClick(d, IDC_SIZE_CURVE); }),
        OnDialog(EDITOR,
                 [](HWND e) {
                     HWND type = GetDlgItem(e, IDC_CURVE_TYPE);
                     const auto stored = AtRest(type);
                     const auto opened = HeldDown(type);
                     std::vector<std::vector<COLORREF>> picked;
                     // picked is indexed by entry value, which needs CURVE_SMOOTH, CURVE_EASE_OUT
                     // and CURVE_EASE_IN to be 0, 1 and 2 in that order.
                     for (int entry : {CURVE_SMOOTH, CURVE_EASE_OUT, CURVE_EASE_IN}) {
                         PickFlyOff(type, entry);
                         picked.push_back(AtRest(type));
                     }
                     // The image found equals the curve type, so the fly-off's image index is the
                     // type itself.
                     EXPECT_EQ(ImageOf(type, stored, AtRest, true), CURVE_EASE_OUT);
                     EXPECT_EQ(ImageOf(type, opened, HeldDown, true), CURVE_EASE_OUT);
                     for (int entry : {CURVE_SMOOTH, CURVE_EASE_OUT, CURVE_EASE_IN}) {
                         EXPECT_EQ(
                             ImageOf(type, picked[static_cast<std::size_t>(entry)], AtRest, true),
                             entry);
                     }
                     PostClick(e, IDOK);
                 }),
        UntilClosed(EDITOR),
        OnDialog(SETUP, [](HWND d) { PostClick(d, IDCANCEL); }),
    });
}

// --- The graph --------------------------------------------------------------

// Draws the graph of a window `width` x `height` onto white, as its painting
// would, and returns the pixels. Both clips at 0 keep the curve on the top row
// (after its start), out of the middle line's way.
std::vector<COLORREF> DrawnGraph(HWND host, int width, int height) {
    // A temporary child of the host gives the drawing its size and is destroyed afterwards.
    HWND window = CreateWindowA("Static", "", WS_CHILD, 0, 0, width, height, host, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    std::vector<COLORREF> pixels =
        PaintedInto(width, height, [window](HDC dc) { DrawCurveGraph(dc, window, 0.0f, 0.0f); });
    DestroyWindow(window);
    return pixels;
}

// Pixels of a DIB are 0x00RRGGBB; COLORREFs are 0x00BBGGRR.
COLORREF AsDibPixel(COLORREF color) {
    // Swaps red and blue: RGB(255, 0, 0) is 0x0000FF as a COLORREF and 0xFF0000 as a DIB pixel.
    return RGB(GetBValue(color), GetGValue(color), GetRValue(color));
}

class GraphMiddleLine : public DialogTest, public testing::WithParamInterface<int> {};

TEST_P(GraphMiddleLine, IsDottedOnRowHalfTheHeightRoundedUp) {
    constexpr int WIDTH = 60;
    const int height = GetParam();
    // Heights 41, 40 and 7 give middle rows 21, 20 and 4.
    const int middle = (height + 1) / 2;
    EditCurveIndex = CURVE_SIZE;
    SetEditCurveType(CURVE_SIZE, CURVE_SMOOTH);
    const std::vector<COLORREF> pixels = DrawnGraph(host_, WIDTH, height);
    const COLORREF dot = AsDibPixel(GetSysColor(COLOR_BTNFACE));
    // Without this check the dot colour could not be told from the white background.
    ASSERT_NE(dot, AsDibPixel(RGB(255, 255, 255)));
    // The outer row and column on each side are skipped.
    for (int row = 1; row < height - 1; ++row) {
        int dots = 0;
        for (int column = 1; column < WIDTH - 1; ++column) {
            dots += pixels[static_cast<std::size_t>(row * WIDTH + column)] == dot ? 1 : 0;
        }
        if (row == middle) {
            // On a width of 60, the middle row needs 15 to 45 dots: enough to cross the graph, yet
            // short of a solid line.
            EXPECT_GE(dots, WIDTH / 4) << "the middle line is dotted across the graph";
            EXPECT_LE(dots, WIDTH * 3 / 4) << "and not solid";
        } else {
            EXPECT_EQ(dots, 0) << "row " << row;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, GraphMiddleLine, testing::Values(41, 40, 7));

} // namespace
