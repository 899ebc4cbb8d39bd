#include "core/eval_curve.h"
#include "core/glow_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

struct CurveCase {
    std::int32_t type;
    float x;
    float low;
    float high;
    float expected;
};

class EvalCurveCases : public testing::TestWithParam<CurveCase> {};

TEST_P(EvalCurveCases, GivesTheFactor) {
    const CurveCase& c = GetParam();
    EXPECT_EQ(EvalCurve(c.type, c.x, c.low, c.high), c.expected)
        << "type " << c.type << " x " << c.x << " clips " << c.low << ".." << c.high;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, EvalCurveCases,
    testing::Values(CurveCase{CURVE_SMOOTH, 0.5f, 0.0f, 1.0f, 0.5f},
                    CurveCase{CURVE_EASE_OUT, 0.5f, 0.0f, 1.0f, 0.75f},
                    CurveCase{CURVE_EASE_IN, 0.5f, 0.0f, 1.0f, 0.125f},
                    CurveCase{CURVE_SMOOTH, 1.0f, 0.0f, 1.0f, 1.0f},
                    CurveCase{CURVE_EASE_IN, 0.0f, 0.0f, 1.0f, 0.0f},
                    // Inside the clips an unknown type is 0; outside, the clips still rule.
                    CurveCase{3, 0.5f, 0.0f, 1.0f, 0.0f}, CurveCase{3, 1.5f, 0.0f, 1.0f, 1.0f},
                    CurveCase{-1, 0.5f, 0.0f, 1.0f, 0.0f}));

INSTANTIATE_TEST_SUITE_P(
    Clips, EvalCurveCases,
    testing::Values(CurveCase{CURVE_SMOOTH, 0.2f, 0.25f, 0.75f, 0.0f},
                    CurveCase{CURVE_EASE_OUT, 0.2f, 0.25f, 0.75f, 0.0f},
                    CurveCase{CURVE_EASE_IN, 0.2f, 0.25f, 0.75f, 0.0f},
                    CurveCase{CURVE_SMOOTH, 0.8f, 0.25f, 0.75f, 1.0f},
                    CurveCase{CURVE_EASE_OUT, 0.8f, 0.25f, 0.75f, 1.0f},
                    CurveCase{CURVE_EASE_IN, 0.8f, 0.25f, 0.75f, 1.0f},
                    // x equal to the low clip goes on to the shape, with f = 0.
                    CurveCase{CURVE_SMOOTH, 0.25f, 0.25f, 0.75f, 0.0f},
                    CurveCase{CURVE_EASE_OUT, 0.25f, 0.25f, 0.75f, 0.0f},
                    CurveCase{CURVE_EASE_IN, 0.25f, 0.25f, 0.75f, 0.0f},
                    // x equal to the high clip goes on too, with f = 1.
                    CurveCase{CURVE_EASE_IN, 0.75f, 0.25f, 0.75f, 1.0f},
                    // Crossed clips: the low clip is tested first.
                    CurveCase{CURVE_SMOOTH, 0.5f, 0.8f, 0.2f, 0.0f},
                    CurveCase{CURVE_SMOOTH, 0.9f, 0.8f, 0.2f, 1.0f},
                    CurveCase{CURVE_SMOOTH, 0.8f, 0.8f, 0.2f, 1.0f}));

TEST(EvalCurve, RoundsTheFractionToFloat32) {
    // 0x1.7f584ep-5 if f is left in double precision.
    EXPECT_EQ(EvalCurve(CURVE_SMOOTH, static_cast<float>(1.0 / 255.0), 0.0f, 0.03f),
              0x1.7f584cp-5f);
}

TEST(EvalCurve, EqualClipsAtThatLifeGiveNotANumber) {
    // 0 / 0: left as NaN, which every integer conversion of the glow takes as 0.
    EXPECT_TRUE(std::isnan(EvalCurve(CURVE_SMOOTH, 0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(EvalCurve(CURVE_SMOOTH, 0.4f, 0.5f, 0.5f), 0.0f);
    EXPECT_EQ(EvalCurve(CURVE_SMOOTH, 0.6f, 0.5f, 0.5f), 1.0f);
}

} // namespace
