/*
 * Tests the edit-curve table that the curve editor works on, and the swatch colour conversion.
 * LoadEditCurves copies the filter's size, colour and strength curves into the entries CURVE_SIZE,
 * CURVE_COLOR and CURVE_STRENGTH. StoreEditCurve copies one entry back into the matching settings
 * field. SwatchColorOf and TakeSwatchColor turn 16-bit colour channels into a swatch value and
 * back.
 */
#include "core/image_filter_glow.h"
#include "ui/color_conversion.h"
#include "ui/edit_curves.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(EditCurves, LoadCopiesTheThreeCurvesByName) {
    ImageFilter_Glow filter;
    filter.Settings().sizeCurve = GlowCurve{0.1f, CURVE_EASE_OUT, 0.9f};
    filter.Settings().colorCurve = GlowCurve{0.2f, CURVE_EASE_IN, 0.8f};
    EXPECT_EQ(filter.LoadEditCurves(), 1);
    EXPECT_EQ(GetEditCurveType(CURVE_SIZE), CURVE_EASE_OUT);
    EXPECT_EQ(GetEditCurveLow(CURVE_SIZE), 0.1f);
    EXPECT_EQ(GetEditCurveHigh(CURVE_SIZE), 0.9f);
    EXPECT_EQ(GetEditCurveType(CURVE_COLOR), CURVE_EASE_IN);
    // Strength was not set, so its entry holds the filter's own strength low of 0.
    EXPECT_EQ(GetEditCurveLow(CURVE_STRENGTH), 0.0f);
}

TEST(EditCurves, StoreWritesOnlyTheCurveOfThatIndex) {
    // Indices 3 and -1 are out of range, and storing them must change no byte of the settings. All
    // three entries are first overwritten with one curve, so a store into the wrong field would
    // show up.
    for (int index : {CURVE_SIZE, CURVE_COLOR, CURVE_STRENGTH, 3, -1}) {
        ImageFilter_Glow filter;
        filter.Settings().sizeCurve = GlowCurve{0.1f, CURVE_EASE_OUT, 0.9f};
        filter.LoadEditCurves();
        for (int entry = 0; entry < 3; ++entry) {
            SetEditCurveType(entry, CURVE_EASE_IN);
            EXPECT_EQ(SetEditCurveLow(entry, 0.25f), 1);
            EXPECT_EQ(SetEditCurveHigh(entry, 0.5f), 1);
        }
        GlowSettings before = filter.Settings();
        filter.StoreEditCurve(index);

        GlowSettings expected = before;
        if (index >= 0 && index < 3) {
            GlowCurve& curve = index == CURVE_SIZE    ? expected.sizeCurve
                               : index == CURVE_COLOR ? expected.colorCurve
                                                      : expected.strengthCurve;
            curve = GlowCurve{0.25f, CURVE_EASE_IN, 0.5f};
        }
        EXPECT_EQ(std::memcmp(&filter.Settings(), &expected, sizeof expected), 0) << index;
    }
}

// Each case is stored, shown and returned: 0xFFFF gives 0xFF, then 0xFFFF; 0x0000 gives 0x00, then
// 0x00FF; 0x00FF drops its low byte to 0x00, then returns 0x00FF; 0x12AB gives 0x12, then 0x12FF.
// Alpha 0x1234 is carried through unchanged.
TEST(SwatchColors, ShowTheHighByteAndComeBackWithALowByteOfFF) {
    const struct {
        std::uint16_t stored;
        std::uint32_t shown;
        std::uint16_t back;
    } cases[] = {{0xFFFF, 0xFF, 0xFFFF},
                 {0x0000, 0x00, 0x00FF},
                 {0x00FF, 0x00, 0x00FF},
                 {0x12AB, 0x12, 0x12FF}};
    for (const auto& c : cases) {
        BMM_Color_64 color{c.stored, 0, 0, 0x1234};
        EXPECT_EQ(SwatchColorOf(color) & 0xFF, c.shown) << c.stored;
        TakeSwatchColor(SwatchColorOf(color), color);
        EXPECT_EQ(color.r, c.back) << c.stored;
        EXPECT_EQ(color.a, 0x1234);
    }
    const BMM_Color_64 mixed{0x1100, 0x2200, 0x3300, 0};
    // Red 0x11 sits in the low byte, then green 0x22, then blue 0x33, as in a COLORREF.
    EXPECT_EQ(SwatchColorOf(mixed), 0x332211u); // red in the low byte
}

} // namespace
