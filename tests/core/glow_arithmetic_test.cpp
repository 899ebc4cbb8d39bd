/*
 * Tests the glow filter's arithmetic: saturating truncation of doubles to int32, the colour,
 * radius and strength of a splat at a given life fraction, per-offset increments computed in
 * float32, and per-channel saturating addition. Each test calls one free function with hand-built
 * settings or pixels, so no state is shared between tests. The expected numbers pin down exact
 * rounding points, so a change of one in any result is a real behaviour change.
 */
#include "core/glow_arithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using glow::TruncateToInt32;

// Fractions truncate toward zero, values past either int32 limit (infinities included) clamp to
// that limit, and NaN gives 0.
TEST(TruncateToInt32, IsDefinedForEveryDouble) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
    const struct {
        double value;
        std::int32_t expected;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {0.999, 0},
        {-0.999, 0},
        {2147483647.0, max},
        {-2147483648.0, min},
        {4e9, max},
        {-4e9, min},
        {inf, max},
        {-inf, min},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TruncateToInt32(c.value), c.expected) << c.value;
    }
}

// A full-scale pixel on every channel, used where the source colour should not affect the tested
// field.
BMM_Color_64 White() {
    return BMM_Color_64{65535, 65535, 65535, 65535};
}

TEST(DeriveSplatShape, UserColoursBlendRedGreenBlueAndTakeAlphaFromTheSource) {
    GlowSettings settings = DefaultGlowSettings();
    settings.colorSource = COLOR_SOURCE_USER;
    // Halfway between 65535 and 0 is 32767.5, so the expected 32767 shows the blend truncates. The
    // user alphas 1111 and 2222 are ignored, because alpha comes from the source's 4321.
    settings.birthColor = BMM_Color_64{65535, 65535, 0, 1111};
    settings.deathColor = BMM_Color_64{0, 65535, 65535, 2222};
    const BMM_Color_64 source{1, 2, 3, 4321};

    const glow::SplatShape shape = glow::DeriveSplatShape(settings, source, 0.5f);
    EXPECT_EQ(shape.color, (BMM_Color_64{32767, 65535, 32767, 4321}));
}

TEST(DeriveSplatShape, AnyColourSourceButMaterialCountsAsUser) {
    GlowSettings settings = DefaultGlowSettings();
    // Only the material source reads the pixel's colour; any other value, even one with no named
    // constant, blends the user colours, while alpha still comes from White's 65535.
    settings.colorSource = 7;
    settings.birthColor = BMM_Color_64{100, 200, 300, 0};
    settings.deathColor = settings.birthColor;
    const glow::SplatShape shape = glow::DeriveSplatShape(settings, White(), 0.5f);
    EXPECT_EQ(shape.color, (BMM_Color_64{100, 200, 300, 65535}));
}

TEST(DeriveSplatShape, MaterialColourIsTheSourcePixel) {
    const GlowSettings settings = DefaultGlowSettings();
    const BMM_Color_64 source{10, 20, 30, 40};
    // Default settings evidently select the material source, since the result equals the source
    // pixel unchanged.
    EXPECT_EQ(glow::DeriveSplatShape(settings, source, 0.5f).color, source);
}

TEST(DeriveSplatShape, SizeAndStrengthFollowTheirOwnCurves) {
    GlowSettings settings = DefaultGlowSettings();
    settings.birthSize = 3;
    settings.deathSize = 7;
    settings.birthStrength = 2.0f;
    settings.deathStrength = 4.0f;
    settings.sizeCurve.high = 0.4f;    // value 1 at L = 0.5
    settings.strengthCurve.low = 0.6f; // value 0 at L = 0.5

    // A size curve value of 1 picks deathSize (7), and a strength curve value of 0 picks
    // birthStrength (2.0).
    const glow::SplatShape shape = glow::DeriveSplatShape(settings, White(), 0.5f);
    EXPECT_EQ(shape.radius, 7);
    EXPECT_EQ(shape.strength, 2.0f);
}

TEST(DeriveSplatShape, RadiusTruncatesTowardZero) {
    GlowSettings settings = DefaultGlowSettings();
    settings.birthSize = 0;
    settings.deathSize = 5; // t = 0.5 gives 2.5
    EXPECT_EQ(glow::DeriveSplatShape(settings, White(), 0.5f).radius, 2);
    settings.birthSize = -5; // −2.5
    settings.deathSize = 0;
    // −2.5 becomes −2, not −3, which confirms truncation rather than flooring.
    EXPECT_EQ(glow::DeriveSplatShape(settings, White(), 0.5f).radius, -2);
}

TEST(DeriveSplatShape, EqualClipsAtTheParticleLifeCountAsZero) {
    GlowSettings settings = DefaultGlowSettings();
    settings.colorSource = COLOR_SOURCE_USER;
    // Low and high both equal L = 0.5, the degenerate clip case that the expected zero radius and
    // black colour pin down.
    settings.sizeCurve = GlowCurve{0.5f, CURVE_SMOOTH, 0.5f};
    settings.colorCurve = GlowCurve{0.5f, CURVE_EASE_IN, 0.5f};

    const glow::SplatShape shape = glow::DeriveSplatShape(settings, White(), 0.5f);
    EXPECT_EQ(shape.radius, 0);
    EXPECT_EQ(shape.color, (BMM_Color_64{0, 0, 0, 65535}));
}

// Strength 1 yields 466 here. A result outside 0..65535 keeps its low 16 bits: 65536 − 466 =
// 65070, and 93310 − 65536 = 27774. Strengths beyond int32 first clamp to int32 max (low bits
// 0xFFFF) or min (low bits 0), and NaN gives 0.
TEST(OffsetIncrement, StrengthsOutsideTheDialogRangeKeepTheLow16Bits) {
    // Offset (1, 0) of radius 2 with a full-scale colour.
    const struct {
        float strength;
        std::uint16_t expected;
    } cases[] = {
        {1.0f, 466},
        {10.0f, 4665},
        {-1.0f, 65070},  // −466 wraps
        {200.0f, 27774}, // 93310 wraps
        {1e30f, 65535},  // beyond int32: the top of the range
        {-1e30f, 0},     // the bottom of it
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        const BMM_Color_64 increment =
            glow::OffsetIncrement(2, glow::RadiusSquared(2), 1, 0, c.strength, White());
        EXPECT_EQ(increment, (BMM_Color_64{c.expected, c.expected, c.expected, c.expected}))
            << c.strength;
    }
}

// Offsets whose increment changes by one if d, f or w is not stored as
// float32 where the rule stores it, or if the scale is the exact 0.01.
TEST(OffsetIncrement, RoundsToFloat32WhereTheRuleDoes) {
    const struct {
        const char* roundingPoint;
        std::int64_t radius;
        std::int64_t i;
        std::int64_t dy;
        float strength;
        std::uint16_t channel;
        std::uint16_t expected;
    } cases[] = {
        {"d and f", 23, 15, 7, 0.3f, 65535, 44},        // 43 without them
        {"w", 33, 22, 5, 5.0f, 65535, 987},             // 986 without it
        {"float32 scale", 10, 1, 7, 10.0f, 40000, 999}, // 1000 with the exact 0.01
    };
    for (const auto& c : cases) {
        // All four channels are equal, so checking r and a covers both the colour and the alpha
        // paths.
        const BMM_Color_64 color{c.channel, c.channel, c.channel, c.channel};
        const BMM_Color_64 increment = glow::OffsetIncrement(
            c.radius, glow::RadiusSquared(c.radius), c.i, c.dy, c.strength, color);
        EXPECT_EQ(increment.r, c.expected) << c.roundingPoint;
        EXPECT_EQ(increment.a, c.expected) << c.roundingPoint;
    }
}

TEST(AddSaturating, EachChannelStopsAtFullScale) {
    BMM_Color_64 pixel{65500, 0, 65535, 65069};
    // 65500 + 466 clamps to 65535, 65069 + 466 lands exactly on 65535, and 65535 + 1 stays at
    // 65535.
    glow::AddSaturating(pixel, BMM_Color_64{466, 466, 1, 466});
    EXPECT_EQ(pixel, (BMM_Color_64{65535, 466, 65535, 65535}));
}

} // namespace
