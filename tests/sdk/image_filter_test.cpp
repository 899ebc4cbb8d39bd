/*
 * Checks ImageFilter_Glow::Lerp with integer fractions on 0..65535 and float fractions on 0..1,
 * including out-of-range, extreme and non-finite fractions, and expects every result to stay
 * between the two ends.
 */
#include "core/image_filter_glow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// MAX - MIN does not fit in an int, so blends between these ends cover a span wider than int.
constexpr int MIN = std::numeric_limits<int>::min();
constexpr int MAX = std::numeric_limits<int>::max();

// The host's blends between two integers stay between their ends, whatever
// the ends and the fraction.
TEST(ImageFilterLerp, IntegerFractionsStayBetweenTheEnds) {
    ImageFilter_Glow filter;
    // Fractions outside 0..65535 give an end: with 0 and 100, -5 gives 0 and 70000 gives 100; from
    // MAX to MIN, a fraction of MIN gives MAX.
    const struct {
        int a;
        int b;
        int fraction;
        int expected;
    } cases[] = {
        {0, 65535, 32768, 32768}, {0, 100, 65535, 100},     {100, 0, 65535, 0},
        {-7, 7, 0, -7},           {MIN, MAX, 65535, MAX},   {MAX, MIN, 65535, MIN},
        {MIN, MAX, 0, MIN},       {MIN, MAX, 32768, 32768}, {0, 100, -5, 0},
        {0, 100, 70000, 100},     {MIN, MAX, MAX, MAX},     {MAX, MIN, MIN, MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filter.Lerp(c.a, c.b, c.fraction), c.expected)
            << c.a << " to " << c.b << " at " << c.fraction;
    }
}

TEST(ImageFilterLerp, FloatFractionsStayBetweenTheEnds) {
    ImageFilter_Glow filter;
    // With 0 and 100, -1 gives 0 and 2 gives 100; NaN gives the first end and infinity the second.
    const struct {
        int a;
        int b;
        float fraction;
        int expected;
    } cases[] = {
        {0, 100, 0.5f, 50},
        {0, 100, -1.0f, 0},
        {0, 100, 2.0f, 100},
        {0, 100, std::numeric_limits<float>::quiet_NaN(), 0},
        {0, 100, std::numeric_limits<float>::infinity(), 100},
        {MIN, MAX, 1.0f, MAX},
        {MAX, MIN, 1.0f, MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filter.Lerp(c.a, c.b, c.fraction), c.expected)
            << c.a << " to " << c.b << " at " << c.fraction;
    }
}

} // namespace
