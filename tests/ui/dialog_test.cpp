// The real dialogs, driven with real messages inside their modal loops.

#include "dialog_fixture.h"
#include "plugin/lib_instance.h"
#include "sdk/custom_controls.h"
#include "ui/edit_curves.h"
#include "ui/resource_ids.h"
#include "ui/setup_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks the state the setup dialog opens with under the fixture's settings. The material colour
// source is checked, so the birth and death swatches, the colour label and the colour-curve button
// are disabled, while the size and strength controls are enabled. The three buffer option buttons
// are hidden and disabled but still carry their stored checks (0, 0, 1). The spinners read sizes 5
// and 5 and strengths 1.0 and 0.0. Cancel returns 0.
TEST_F(DialogTest, SetupShowsTheDefaults) {
    const int result = RunSetup({OnDialog(SETUP, [](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_COLOR_MATERIAL), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_COLOR_USER), BST_UNCHECKED);
        for (int id : {IDC_BIRTH_COLOR, IDC_DEATH_COLOR, IDC_COLOR_LABEL, IDC_COLOR_CURVE}) {
            EXPECT_FALSE(Enabled(d, id)) << id;
        }
        for (int id : {IDC_SIZE_CURVE, IDC_STRENGTH_CURVE, IDC_BIRTH_SIZE_SPIN}) {
            EXPECT_TRUE(Enabled(d, id)) << id;
        }
        const struct {
            int id;
            int checked;
        } options[] = {{IDC_UPDATE_ZBUFFER, 0}, {IDC_ID_TO_GBUFFER, 0}, {IDC_ID_TO_MTLBUFFER, 1}};
        for (const auto& option : options) {
            EXPECT_EQ(ButtonChecked(d, option.id), option.checked) << option.id;
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, option.id))) << option.id;
            EXPECT_FALSE(Enabled(d, option.id)) << option.id;
        }
        EXPECT_EQ(SpinnerInt(d, IDC_BIRTH_SIZE_SPIN), 5);
        EXPECT_EQ(SpinnerInt(d, IDC_DEATH_SIZE_SPIN), 5);
        EXPECT_EQ(SpinnerFloat(d, IDC_BIRTH_STRENGTH_SPIN), 1.0f);
        EXPECT_EQ(SpinnerFloat(d, IDC_DEATH_STRENGTH_SPIN), 0.0f);

        // BM_CLICK is sent rather than posted, so the radio button's handler has already run when
        // the swatch colours are read on the next lines.
        SendMessageA(GetDlgItem(d, IDC_COLOR_USER), BM_CLICK, 0, 0);
        EXPECT_EQ(ShownColor(d, IDC_BIRTH_COLOR), RGB(255, 255, 255));
        EXPECT_EQ(ShownColor(d, IDC_DEATH_COLOR), RGB(0, 0, 0));
        PostClick(d, IDCANCEL);
    })});
    EXPECT_EQ(result, 0);
}

// Accepting with no edits still changes the death colour. Black shows as 0 in each channel and
// comes back with a low byte of FF, giving 0x00FF per channel; alpha stays 0. Accepting 0x00FF
// again shows high byte 0x00 and returns 0x00FF, so the second run leaves the settings equal.
TEST_F(DialogTest, AcceptingAtOnceTurnsTheDeathColourIntoLowBytesOfFF) {
    const GlowSettings before = filter_.Settings();
    EXPECT_EQ(RunSetup({OnDialog(SETUP, [](HWND d) { PostClick(d, IDOK); })}), 1);
    GlowSettings expected = before;
    expected.deathColor = BMM_Color_64{0x00FF, 0x00FF, 0x00FF, 0};
    EXPECT_TRUE(SameSettings(filter_.Settings(), expected));

    EXPECT_EQ(RunSetup({OnDialog(SETUP, [](HWND d) { PostClick(d, IDOK); })}), 1);
    EXPECT_TRUE(SameSettings(filter_.Settings(), expected)) << "a second accept changes nothing";
}

// Trace of each channel: red 0x12AB shows 0x12 and returns 0x12FF; green 0x3400 shows 0x34 and
// returns 0x34FF; blue 0xFFFF shows 0xFF and returns 0xFFFF. Alpha 0x7777 has no swatch channel
// and is kept.
TEST_F(DialogTest, ColourChannelsShowTheirHighByteAndComeBackWithFF) {
    filter_.Settings().colorSource = COLOR_SOURCE_USER;
    filter_.Settings().birthColor = BMM_Color_64{0x12AB, 0x3400, 0xFFFF, 0x7777};
    EXPECT_EQ(RunSetup({OnDialog(SETUP,
                                 [](HWND d) {
                                     EXPECT_EQ(ShownColor(d, IDC_BIRTH_COLOR),
                                               RGB(0x12, 0x34, 0xFF));
                                     PostClick(d, IDOK);
                                 })}),
              1);
    EXPECT_EQ(filter_.Settings().birthColor, (BMM_Color_64{0x12FF, 0x34FF, 0xFFFF, 0x7777}));
}

// How a setup dialog can end, and what each way stores.
struct EndingCase {
    // Suffix of the generated test name, returned by NameOf, so it must be a valid gtest parameter
    // name.
    const char* name;
    std::function<void(HWND)> end;
    // The value RunSetup must return for this ending.
    int result;
    // Whether the four edits made before the ending must be in the settings afterwards.
    bool stores;
};

class SetupEndings : public DialogTest, public testing::WithParamInterface<EndingCase> {};

// Changes three spinners and the colour source, then ends the dialog one way. The accepting
// endings must store all four edits. The others must leave the settings equal to the copy taken
// before the run.
TEST_P(SetupEndings, StoreOnlyWhenAccepted) {
    const EndingCase& c = GetParam();
    const GlowSettings before = filter_.Settings();
    // Capturing c by reference is fine here, because RunSetup runs the callback before this test
    // body goes on.
    const int result = RunSetup({OnDialog(SETUP, [&](HWND d) {
        SetSpinner(d, IDC_BIRTH_SIZE_SPIN, 42);
        SetSpinner(d, IDC_DEATH_STRENGTH_SPIN, 2.5f);
        SetSpinner(d, IDC_EFFECT_CHANNEL_SPIN, 7);
        SendMessageA(GetDlgItem(d, IDC_COLOR_USER), BM_CLICK, 0, 0);
        c.end(d);
    })});
    EXPECT_EQ(result, c.result);
    if (c.stores) {
        EXPECT_EQ(filter_.Settings().birthSize, 42);
        EXPECT_EQ(filter_.Settings().deathStrength, 2.5f);
        EXPECT_EQ(filter_.Settings().effectChannel, 7);
        EXPECT_EQ(filter_.Settings().colorSource, COLOR_SOURCE_USER);
    } else {
        EXPECT_TRUE(SameSettings(filter_.Settings(), before));
    }
}

std::string NameOf(const testing::TestParamInfo<EndingCase>& info) {
    return info.param.name;
}

// The close box counts as accepting (result 1, stored), like OK and Enter. Only Cancel and Escape
// return 0 and store nothing.
INSTANTIATE_TEST_SUITE_P(
    Endings, SetupEndings,
    testing::Values(EndingCase{"okButton", [](HWND d) { PostClick(d, IDOK); }, 1, true},
                    EndingCase{"enterKey", [](HWND d) { PostKey(d, VK_RETURN); }, 1, true},
                    EndingCase{"closeBox", [](HWND d) { PostCloseBox(d); }, 1, true},
                    EndingCase{"cancelButton", [](HWND d) { PostClick(d, IDCANCEL); }, 0, false},
                    EndingCase{"escapeKey", [](HWND d) { PostKey(d, VK_ESCAPE); }, 0, false}),
    NameOf);

TEST_F(DialogTest, ADialogThatCannotBeCreatedIsNotAccepted) {
    // A module without the dialog's resources: the dialog cannot be created.
    LibEntry(nullptr, LIB_PROCESS_DETACH);
    // Reattaches the library to kernel32's module, which holds none of this dialog's resources.
    // The setup dialog therefore cannot be created, and ShowControl must return 0.
    LibEntry(GetModuleHandleA("kernel32.dll"), LIB_PROCESS_ATTACH);
    const GlowSettings before = filter_.Settings();
    EXPECT_EQ(filter_.ShowControl(host_), 0);
    // Compares the raw bytes of the whole struct rather than calling SameSettings, so any byte
    // written by a failed run is caught.
    EXPECT_EQ(std::memcmp(&before, &filter_.Settings(), sizeof before), 0);
}

// Each BM_CLICK is handled synchronously, so the enabled state is checked with no message pumping
// after the switch.
TEST_F(DialogTest, ColourSourceButtonsEnableAndDisableTheColourControlsAtOnce) {
    RunSetup({OnDialog(SETUP, [](HWND d) {
        SendMessageA(GetDlgItem(d, IDC_COLOR_USER), BM_CLICK, 0, 0);
        for (int id : {IDC_BIRTH_COLOR, IDC_DEATH_COLOR, IDC_COLOR_LABEL, IDC_COLOR_CURVE}) {
            EXPECT_TRUE(Enabled(d, id)) << id;
        }
        SendMessageA(GetDlgItem(d, IDC_COLOR_MATERIAL), BM_CLICK, 0, 0);
        for (int id : {IDC_BIRTH_COLOR, IDC_DEATH_COLOR, IDC_COLOR_LABEL, IDC_COLOR_CURVE}) {
            EXPECT_FALSE(Enabled(d, id)) << id;
        }
        PostClick(d, IDCANCEL);
    })});
}

// With colorSource 0 neither radio button is checked and the colour controls stay disabled.
// Accepting still stores COLOR_SOURCE_USER, so an unknown source is expected to come back as user.
TEST_F(DialogTest, AnUnknownColourSourceChecksNeitherButtonAndAcceptsAsUser) {
    filter_.Settings().colorSource = 0;
    EXPECT_EQ(RunSetup({OnDialog(SETUP,
                                 [](HWND d) {
                                     EXPECT_EQ(IsDlgButtonChecked(d, IDC_COLOR_MATERIAL), 0u);
                                     EXPECT_EQ(IsDlgButtonChecked(d, IDC_COLOR_USER), 0u);
                                     EXPECT_FALSE(Enabled(d, IDC_BIRTH_COLOR));
                                     EXPECT_FALSE(Enabled(d, IDC_COLOR_CURVE));
                                     PostClick(d, IDOK);
                                 })}),
              1);
    EXPECT_EQ(filter_.Settings().colorSource, COLOR_SOURCE_USER);
}

// The flags are set opposite to the defaults seen above. They must survive an accept unchanged,
// even though their buttons are hidden and disabled.
TEST_F(DialogTest, OptionFlagsComeBackAsStored) {
    filter_.Settings().updateZBuffer = 1;
    filter_.Settings().idToGBuffer = 0;
    filter_.Settings().idToMtlBuffer = 0;
    EXPECT_EQ(RunSetup({OnDialog(SETUP, [](HWND d) { PostClick(d, IDOK); })}), 1);
    EXPECT_EQ(filter_.Settings().updateZBuffer, 1);
    EXPECT_EQ(filter_.Settings().idToGBuffer, 0);
    EXPECT_EQ(filter_.Settings().idToMtlBuffer, 0);
}

// A curve is committed when the editor's OK is pressed, not when setup is accepted. Cancelling
// setup afterwards still leaves the low clip at 0.25.
TEST_F(DialogTest, ACurveEditedThenSetupCancelledStaysEdited) {
    GlowSettings expected = filter_.Settings();
    // GlowCurve is low, type, high. Only low is edited, so the expected type and high are the
    // values the settings already held.
    expected.sizeCurve = GlowCurve{0.25f, CURVE_SMOOTH, 1.0f};
    const int result = RunSetup({
        OnDialog(SETUP, [](HWND d) { PostClick(d, IDC_SIZE_CURVE); }),
        OnDialog(EDITOR,
                 [](HWND e) {
                     SetSpinner(e, IDC_LOW_CLIP_SPIN, 0.25f);
                     PostClick(e, IDOK);
                 }),
        UntilClosed(EDITOR),
        OnDialog(SETUP, [](HWND d) { PostClick(d, IDCANCEL); }),
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(SameSettings(filter_.Settings(), expected));
}

// The editor opens on the stored ease-out type. Each spinner change and fly-off pick reaches the
// edit-curve table at once, while the filter settings stay untouched. Escape neither closes the
// editor nor reverts it. The close box then commits all three values, and cancelling setup keeps
// them.
TEST_F(DialogTest, CurveEditorFollowsEveryChangeAndCommitsOnlyOnOk) {
    filter_.Settings().strengthCurve.type = CURVE_EASE_OUT;
    const GlowSettings before = filter_.Settings();
    RunSetup({
        OnDialog(SETUP, [](HWND d) { PostClick(d, IDC_STRENGTH_CURVE); }),
        OnDialog(EDITOR,
                 [&](HWND e) {
                     EXPECT_EQ(EditCurveIndex, CURVE_STRENGTH);
                     // Each GetICustButton handle is paired with ReleaseICustButton before the
                     // test goes on.
                     ICustButton* type = GetICustButton(GetDlgItem(e, IDC_CURVE_TYPE));
                     EXPECT_EQ(type->GetCurrentFlyOff(), CURVE_EASE_OUT)
                         << "starts at the stored type";
                     ReleaseICustButton(type);
                     SetSpinner(e, IDC_LOW_CLIP_SPIN, 0.3f);
                     EXPECT_EQ(GetEditCurveLow(CURVE_STRENGTH), 0.3f);
                     SetSpinner(e, IDC_HIGH_CLIP_SPIN, 0.6f);
                     EXPECT_EQ(GetEditCurveHigh(CURVE_STRENGTH), 0.6f);
                     PickFlyOff(GetDlgItem(e, IDC_CURVE_TYPE), CURVE_EASE_IN);
                     EXPECT_EQ(GetEditCurveType(CURVE_STRENGTH), CURVE_EASE_IN);
                     EXPECT_TRUE(SameSettings(filter_.Settings(), before)) << "not before OK";
                     PostKey(e, VK_ESCAPE);
                 }),
        OnDialog(EDITOR,
                 [&](HWND e) {
                     // Escape neither closed the editor nor undid anything.
                     EXPECT_EQ(GetEditCurveLow(CURVE_STRENGTH), 0.3f);
                     EXPECT_TRUE(SameSettings(filter_.Settings(), before));
                     PostCloseBox(e);
                 }),
        UntilClosed(EDITOR),
        OnDialog(SETUP, [](HWND d) { PostClick(d, IDCANCEL); }),
    });
    GlowSettings expected = before;
    expected.strengthCurve = GlowCurve{0.3f, CURVE_EASE_IN, 0.6f};
    EXPECT_TRUE(SameSettings(filter_.Settings(), expected)) << "the close box commits like OK";
}

// The colour source is set to user first, because under the material source the colour-curve
// button is disabled. Only colorCurve may change, and only its high clip, to 0.5.
TEST_F(DialogTest, EditingTheColourCurveStoresOnlyIt) {
    filter_.Settings().colorSource = COLOR_SOURCE_USER;
    GlowSettings expected = filter_.Settings();
    expected.colorCurve = GlowCurve{0.0f, CURVE_SMOOTH, 0.5f};
    RunSetup({
        OnDialog(SETUP, [](HWND d) { PostClick(d, IDC_COLOR_CURVE); }),
        OnDialog(EDITOR,
                 [](HWND e) {
                     SetSpinner(e, IDC_HIGH_CLIP_SPIN, 0.5f);
                     PostClick(e, IDOK);
                 }),
        UntilClosed(EDITOR),
        OnDialog(SETUP, [](HWND d) { PostClick(d, IDCANCEL); }),
    });
    EXPECT_TRUE(SameSettings(filter_.Settings(), expected));
}

// The second editor run loads its spinners from the curve committed by the first, so it shows 0.4.
// Pressing OK there stores 0.4 again.
TEST_F(DialogTest, ASecondRunOfTheEditorStartsWhereTheFirstLeftOff) {
    RunSetup({
        OnDialog(SETUP, [](HWND d) { PostClick(d, IDC_SIZE_CURVE); }),
        OnDialog(EDITOR,
                 [](HWND e) {
                     SetSpinner(e, IDC_LOW_CLIP_SPIN, 0.4f);
                     PostClick(e, IDOK);
                 }),
        UntilClosed(EDITOR),
        OnDialog(SETUP, [](HWND d) { PostClick(d, IDC_SIZE_CURVE); }),
        OnDialog(EDITOR,
                 [](HWND e) {
                     EXPECT_EQ(SpinnerFloat(e, IDC_LOW_CLIP_SPIN), 0.4f);
                     PostClick(e, IDOK);
                 }),
        UntilClosed(EDITOR),
        OnDialog(SETUP, [](HWND d) { PostClick(d, IDCANCEL); }),
    });
    EXPECT_EQ(filter_.Settings().sizeCurve.low, 0.4f);
}

TEST_F(DialogTest, MessagesBeforeAnySetupDialogOrOutsideTheFourAreLeftAlone) {
    // SetupDialogFilter must be null before any setup dialog exists. SetupDialogProc then returns
    // 0 for a message sent to a window that is not a setup dialog.
    ASSERT_EQ(SetupDialogFilter, nullptr);
    EXPECT_EQ(SetupDialogProc(host_, WM_SETFONT, 0, 0), 0);

    const GlowSettings before = filter_.Settings();
    for (UINT message : std::initializer_list<UINT>{WM_SETFONT, WM_PAINT, WM_TIMER, WM_NOTIFY,
                                                    CC_SPINNER_CHANGE}) {
        // wParam is IDOK, so even an OK-like id in these message types must neither be handled nor
        // store anything.
        EXPECT_EQ(filter_.HandleSetupMessage(host_, message, IDOK, 0), 0) << message;
    }
    EXPECT_TRUE(SameSettings(filter_.Settings(), before));

    // After a dialog has come and gone, nothing points at its filter any more.
    RunSetup({OnDialog(SETUP, [](HWND d) { PostClick(d, IDCANCEL); })});
    // Once the dialog has closed, the global link to its filter is back to null.
    EXPECT_EQ(SetupDialogFilter, nullptr);
}

class AboutEndings : public DialogTest,
                     public testing::WithParamInterface<std::function<void(HWND)>> {};

// ShowAbout is modal. It returns only after the driver's step has closed the box, and afterwards
// no about window may remain.
TEST_P(AboutEndings, CloseTheAboutBox) {
    DialogDriver driver({OnDialog(ABOUT, GetParam())});
    filter_.ShowAbout(host_);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(FindDialog(ABOUT), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Endings, AboutEndings,
                         testing::Values([](HWND a) { PostClick(a, IDOK); },
                                         [](HWND a) { PostKey(a, VK_ESCAPE); },
                                         [](HWND a) { PostKey(a, VK_RETURN); },
                                         [](HWND a) { PostCloseBox(a); }));

} // namespace
