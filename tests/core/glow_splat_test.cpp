/*
 * Tests the glow splat that adds a particle's glow into a frame around a centre pixel. The
 * footprint is a diamond: the centre row reaches i = 1..r, side rows reach dy = 1..r−1 with i =
 * 0..r−dy, and each column pixel is updated twice. The test pins the weights, the saturation, the
 * clipping at frame edges, the order of updates and the failed reads. Each test drives one filter
 * through the SplatTest fixture and checks the frame through the storage's read and write
 * counters.
 */
#include "core/glow_arithmetic.h"
#include "core/image_filter_glow.h"

#include <gtest/gtest.h>

#include <string>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace {

// Full level in every channel, alpha included, so that each channel's gain equals the weight
// scaled to 65535.
constexpr BMM_Color_64 WHITE{65535, 65535, 65535, 65535};

// Sets alpha to the same level as the colour channels, so ExpectFrame can compare all four
// channels with one number.
BMM_Color_64 Grey(std::uint16_t level) {
    return BMM_Color_64{level, level, level, level};
}

// A black frame and a filter whose source it is; by default the settings of
// the worked examples: radius from the sizes, strength 1, material colour.
class SplatTest : public testing::Test {
  protected:
    // The default frame is 32×32, so a splat at (16, 16) with radius up to 15 stays fully inside
    // it.
    SplatTest() : SplatTest(32, 32) {}
    // Strength 1 at birth and death keeps the weights at their base values whatever life the test
    // passes.
    SplatTest(std::uint16_t width, std::uint16_t height) : frame_(width, height) {
        filter_.SetSource(&frame_);
        filter_.Settings().birthStrength = 1.0f;
        filter_.Settings().deathStrength = 1.0f;
    }

    // Birth and death get the same size, so the radius is that size whatever life value a test
    // passes.
    void SetSize(int size) {
        filter_.Settings().birthSize = size;
        filter_.Settings().deathSize = size;
    }

    // ReadPixels returns the count of pixels read, so 1 means the single read succeeded; a failed
    // read leaves the pixel zeroed and the expectation records the failure.
    BMM_Color_64 At(int x, int y) {
        BMM_Color_64 pixel{};
        EXPECT_EQ(frame_.Storage()->ReadPixels(x, y, 1, &pixel), 1);
        return pixel;
    }

    // One pixel at a time through PutPixels, so the frame's own write path fills the storage.
    void Fill(const BMM_Color_64& colour) {
        for (int y = 0; y < frame_.Height(); ++y) {
            for (int x = 0; x < frame_.Width(); ++x) {
                frame_.PutPixels(x, y, 1, &colour);
            }
        }
    }

    // Every pixel of the frame: the expected level where `gains` names an
    // offset from (cx, cy), `base` elsewhere; all four channels alike.
    void ExpectFrame(int cx, int cy, const std::map<std::pair<int, int>, int>& gains,
                     int base = 0) {
        // ASSERT_EQ inside this helper returns only from the helper, so the test goes on after the
        // first mismatch.
        for (int y = 0; y < frame_.Height(); ++y) {
            for (int x = 0; x < frame_.Width(); ++x) {
                const auto found = gains.find({x - cx, y - cy});
                const int level = found != gains.end() ? found->second : base;
                ASSERT_EQ(At(x, y), Grey(static_cast<std::uint16_t>(level)))
                    << "at offset (" << x - cx << ", " << y - cy << ")";
            }
        }
    }

    // Counters kept by the storage; tests compare them against the exact number of pixel calls a
    // splat needs.
    std::uint64_t Reads() { return frame_.Storage()->Counts().readCalls; }
    std::uint64_t Writes() { return frame_.Storage()->Counts().writeCalls; }

    Bitmap frame_;
    ImageFilter_Glow filter_;
};

// Radius 0 must return before touching the storage, not even reading the centre.
TEST_F(SplatTest, RadiusZeroReadsAndWritesNothing) {
    SetSize(0);
    filter_.SplatGlow(16, 16, WHITE, 0.5f);
    EXPECT_EQ(Reads(), 0u);
    EXPECT_EQ(Writes(), 0u);
    ExpectFrame(16, 16, {});
}

// A hugely negative size must give no footprint at all rather than wrap into a large positive
// radius.
TEST_F(SplatTest, NegativeSizesFromALoadedBlockDrawNothing) {
    SetSize(-2000000000);
    filter_.SplatGlow(16, 16, WHITE, 0.5f);
    EXPECT_EQ(Writes(), 0u);
}

// With r = 1 the centre row visits i = 1 only, where the weight falls to zero, and there are no
// side rows because dy must stay below r: 2 writes, nothing gained.
TEST_F(SplatTest, RadiusOneVisitsOnlyTheTwoCentreNeighboursWithWeightZero) {
    SetSize(1);
    filter_.SplatGlow(16, 16, WHITE, 0.5f);
    EXPECT_EQ(Writes(), 2u);
    ExpectFrame(16, 16, {});
}

// Expected gains for a radius-2 splat of WHITE: column is twice side because the column pixel is
// added to twice, e.g. 932 = 2 × 466.
struct RadiusTwoCase {
    float strength;
    int side;     // (x ± 1, y)
    int column;   // (x, y ± 1): updated twice
    int diagonal; // (x ± 1, y ± 1)
};

class RadiusTwo : public SplatTest, public testing::WithParamInterface<RadiusTwoCase> {};

// With r = 2 the side rows hold only dy = 1, where i runs 0..1, so the offsets (0, ±2) are never
// visited.
TEST_P(RadiusTwo, DiamondOfRadiusTwo) {
    const RadiusTwoCase& c = GetParam();
    SetSize(2);
    filter_.Settings().birthStrength = c.strength;
    filter_.Settings().deathStrength = c.strength;
    filter_.SplatGlow(16, 16, WHITE, 0.5f);
    ExpectFrame(16, 16,
                {{{-1, 0}, c.side},
                 {{1, 0}, c.side},
                 {{0, -1}, c.column},
                 {{0, 1}, c.column},
                 {{-1, -1}, c.diagonal},
                 {{1, -1}, c.diagonal},
                 {{-1, 1}, c.diagonal},
                 {{1, 1}, c.diagonal}});
}

// Strength 10 gives 4665 rather than 10 × 466, so the gains are rounded after the strength is
// applied, not before.
INSTANTIATE_TEST_SUITE_P(Strengths, RadiusTwo,
                         testing::Values(RadiusTwoCase{1.0f, 466, 932, 163},
                                         RadiusTwoCase{10.0f, 4665, 9330, 1638}));

// Every pixel starts at 1000, so each expected level is 1000 plus the radius-2 gain of strength 1,
// e.g. side 1466 and column 1932; (1, 0) stays 1000.
TEST_F(SplatTest, APixelThatCannotBeReadIsLeftAlone) {
    // Reads of (17, 16) fail; it is updated right after (15, 16), whose value
    // it must not take.
    Fill(Grey(1000));
    // The predicate is cleared right after the splat so that the checks below can read (17, 16).
    frame_.Storage()->FailReadsWhen([](int x, int y, int) { return x == 17 && y == 16; });
    SetSize(2);
    filter_.SplatGlow(16, 16, WHITE, 0.5f);
    frame_.Storage()->FailReadsWhen(nullptr);
    ExpectFrame(16, 16,
                {{{-1, 0}, 1466},
                 {{1, 0}, 1000},
                 {{0, -1}, 1932},
                 {{0, 1}, 1932},
                 {{-1, -1}, 1163},
                 {{1, -1}, 1163},
                 {{-1, 1}, 1163},
                 {{1, 1}, 1163}},
                1000);
}

// Radius 5: each column gain is twice the centre-row gain at the same distance, e.g. 1298 = 2 ×
// 649, and i = 5 on the centre row weighs 0.
TEST_F(SplatTest, RadiusFiveIsADiamondWithADoubledCentreColumn) {
    SetSize(5);
    filter_.SplatGlow(16, 16, WHITE, 0.5f);

    const int centreRow[] = {649, 568, 325, 57, 0};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(At(16 - i, 16), Grey(static_cast<std::uint16_t>(centreRow[i - 1]))) << i;
        EXPECT_EQ(At(16 + i, 16), Grey(static_cast<std::uint16_t>(centreRow[i - 1]))) << i;
    }
    const int column[] = {1298, 1136, 650, 114};
    for (int dy = 1; dy <= 4; ++dy) {
        EXPECT_EQ(At(16, 16 - dy), Grey(static_cast<std::uint16_t>(column[dy - 1]))) << dy;
        EXPECT_EQ(At(16, 16 + dy), Grey(static_cast<std::uint16_t>(column[dy - 1]))) << dy;
    }
    // The splat never updates its own centre pixel.
    EXPECT_EQ(At(16, 16), Grey(0));           // the particle pixel itself
    EXPECT_EQ(At(16, 11), Grey(0));           // the tips are not visited
    // Offset (3, −3) has i = 3 > r − dy = 2, so it falls outside the diamond though it lies inside
    // the circle of radius 5.
    EXPECT_EQ(At(19, 13), Grey(0));           // inside the circle, outside the diamond
    // The centre row gives 10 writes; each side row dy writes 2 + 2(5 − dy), so 10 + 8 + 6 + 4 =
    // 28, twice for above and below: 10 + 56 = 66.
    EXPECT_EQ(Writes(), 2u * 25 + 4 * 5 - 4); // 2r² + 4r − 4 updates
}

// 65500 + 466 passes 65535, so the neighbour clamps at the top, while the centre, never updated,
// keeps 65500.
TEST_F(SplatTest, EveryAdditionSaturates) {
    SetSize(2);
    Fill(Grey(65500));
    filter_.SplatGlow(16, 16, WHITE, 0.5f);
    EXPECT_EQ(At(15, 16), Grey(65535));
    EXPECT_EQ(At(16, 16), Grey(65500));
}

// The frame's centre is WHITE, yet the gain is computed from the particle argument of 1000: 1000 ×
// 466 / 65535 ≈ 7.1, which gives 7.
TEST_F(SplatTest, MaterialColourComesFromTheSourceArgumentNotTheFrame) {
    SetSize(2);
    Fill(Grey(0));
    const BMM_Color_64 particle{1000, 1000, 1000, 1000};
    frame_.PutPixels(16, 16, 1, &WHITE);
    filter_.SplatGlow(16, 16, particle, 0.5f);
    // 1000 × w of offset (1, 0), w = 466.0 / 65535 up to rounding.
    EXPECT_EQ(At(17, 16), Grey(7));
}

// A source alpha of 0 must give an alpha gain of 0 under both colour sources, while red still
// gains.
TEST_F(SplatTest, SourceWithoutAlphaAddsNoAlphaWithEitherColourSource) {
    SetSize(2);
    for (std::int32_t colorSource : {COLOR_SOURCE_MATERIAL, COLOR_SOURCE_USER}) {
        Fill(Grey(0));
        filter_.Settings().colorSource = colorSource;
        filter_.SplatGlow(16, 16, BMM_Color_64{65535, 65535, 65535, 0}, 0.5f);
        EXPECT_EQ(At(17, 16).a, 0) << colorSource;
        EXPECT_GT(At(17, 16).r, 0) << colorSource;
    }
}

// Splats near the frame's edges draw exactly the part of the footprint that
// lies inside: compared with the same splat in a frame with room around it.
struct EdgeCase {
    const char* name;
    int x;
    int y;
};

// Gives each instance a readable name, such as Positions/SplatAtEdges.topLeft.
std::string NameOfEdgeCase(const testing::TestParamInfo<EdgeCase>& param) {
    return param.param.name;
}

class SplatAtEdges : public SplatTest, public testing::WithParamInterface<EdgeCase> {
  protected:
    // A 12×9 frame, so that radius 6 spills over every edge from the positions below.
    SplatAtEdges() : SplatTest(12, 9) {}
};

// The reference frame has 8 pixels of margin on each side, more than the radius of 6, so its splat
// is never clipped; the inner 12×9 window of it must equal the clipped frame.
TEST_P(SplatAtEdges, DrawsThePartInsideTheFrame) {
    constexpr int margin = 8;
    const EdgeCase& c = GetParam();
    SetSize(6);
    filter_.SplatGlow(c.x, c.y, WHITE, 0.5f);

    Bitmap roomy(12 + 2 * margin, 9 + 2 * margin);
    ImageFilter_Glow reference;
    reference.SetSource(&roomy);
    reference.Settings() = filter_.Settings();
    reference.SplatGlow(c.x + margin, c.y + margin, WHITE, 0.5f);

    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 12; ++x) {
            BMM_Color_64 expected{};
            roomy.Storage()->ReadPixels(x + margin, y + margin, 1, &expected);
            ASSERT_EQ(At(x, y), expected) << c.name << " at " << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, SplatAtEdges,
                         testing::Values(EdgeCase{"left", 0, 4}, EdgeCase{"right", 11, 4},
                                         EdgeCase{"top", 6, 0}, EdgeCase{"bottom", 6, 8},
                                         EdgeCase{"topLeft", 0, 0}, EdgeCase{"bottomRight", 11, 8},
                                         EdgeCase{"nearTop", 5, 1}),
                         NameOfEdgeCase);

// (16, 31) is on the last row: rows below fall outside the frame and are skipped, and the upper
// rows must still be drawn. At dy = 3, (17, 28) has i = 1 ≤ r − dy = 1.
TEST_F(SplatTest, RowsBelowTheFrameAreSkippedWhileRowsAboveGoOn) {
    SetSize(4);
    filter_.SplatGlow(16, 31, WHITE, 0.5f);
    EXPECT_GT(At(16, 28).r, 0); // dy = 3 above, drawn to the full radius
    EXPECT_GT(At(17, 28).r, 0);
}

class HugeRadius : public SplatTest {
  protected:
    HugeRadius() : SplatTest(64, 64) {}
};

TEST_F(HugeRadius, CostsOnlyTheFrameItCoversAndGivesEachPixelTheFullRule) {
    // r = 2·10⁹: every in-frame offset has d = 1 in float32, so w = 0.01 and
    // each pixel gains 655, twice in the particle's column.
    SetSize(2000000000);
    // Each in-frame pixel except the centre is written once, and the 63 other pixels of column 10
    // once more: 64² − 1 + 63.
    filter_.SplatGlow(10, 20, WHITE, 0.5f);
    std::map<std::pair<int, int>, int> gains{{{0, 0}, 0}};
    for (int y = 0; y < 64; ++y) {
        if (y != 20) {
            gains[{0, y - 20}] = 1310;
        }
    }
    ExpectFrame(10, 20, gains, 655);
    EXPECT_EQ(Writes(), 64u * 64 - 1 + 63);
}

// The failure predicate only records each read and fails none, so the list shows the visiting
// order relative to the centre.
TEST_F(SplatTest, UpdatesGoCentreRowThenSideRowsAboveBeforeBelowLeftBeforeRight) {
    SetSize(3);
    std::vector<std::pair<int, int>> reads;
    frame_.Storage()->FailReadsWhen([&](int x, int y, int) {
        reads.emplace_back(x - 16, y - 16);
        return false;
    });
    filter_.SplatGlow(16, 16, WHITE, 0.5f);
    const std::vector<std::pair<int, int>> expected = {
        {-1, 0}, {1, 0},  {-2, 0},  {2, 0},  {-3, 0},  {3, 0},  // centre row, i = 1..3
        {0, -1}, {0, -1}, {-1, -1}, {1, -1}, {-2, -1}, {2, -1}, // dy = 1 above, i = 0..2
        {0, 1},  {0, 1},  {-1, 1},  {1, 1},  {-2, 1},  {2, 1},  // dy = 1 below
        {0, -2}, {0, -2}, {-1, -2}, {1, -2},                    // dy = 2 above, i = 0..1
        {0, 2},  {0, 2},  {-1, 2},  {1, 2},                     // dy = 2 below
    };
    EXPECT_EQ(reads, expected);
}

// Rows far wider than any radius the dialog offers: every pixel gains the
// increment of its own offset, twice in the particle's column, nothing
// outside the diamond.
TEST(SplatWideRows, EveryPixelGainsTheIncrementOfItsOffset) {
    // The footprint reaches from x − 260 to x + 260, past the left edge at 0, and the 7 rows keep
    // every dy below r.
    constexpr int width = 420;
    constexpr int height = 7;
    constexpr int x = 150;
    constexpr int y = 3;
    constexpr std::int64_t r = 260;
    Bitmap frame(width, height);
    ImageFilter_Glow filter;
    filter.SetSource(&frame);
    filter.Settings().birthSize = static_cast<std::int32_t>(r);
    filter.Settings().deathSize = static_cast<std::int32_t>(r);
    filter.Settings().birthStrength = 7.0f;
    filter.Settings().deathStrength = 7.0f;
    filter.SplatGlow(x, y, WHITE, 0.5f);

    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            const std::int64_t i = std::abs(px - x);
            const std::int64_t dy = std::abs(py - y);
            BMM_Color_64 expected{};
            // The same diamond as the splat's: the centre row for 1 ≤ i ≤ r, side rows for 1 ≤ dy
            // < r with i ≤ r − dy.
            if ((dy == 0 && i >= 1 && i <= r) || (dy >= 1 && dy < r && i <= r - dy)) {
                const BMM_Color_64 gain =
                    glow::OffsetIncrement(r, glow::RadiusSquared(r), i, dy, 7.0f, WHITE);
                expected = gain;
                // Column pixels get the increment twice, saturating as the splat does.
                if (i == 0) {
                    glow::AddSaturating(expected, gain);
                }
            }
            BMM_Color_64 actual{};
            frame.Storage()->ReadPixels(px, py, 1, &actual);
            ASSERT_EQ(actual, expected) << px << ", " << py;
        }
    }
}

// A default Bitmap has no storage; the splat must return without dereferencing it.
TEST_F(SplatTest, FrameWithoutStorageIsLeftAlone) {
    Bitmap empty;
    filter_.SetSource(&empty);
    SetSize(3);
    filter_.SplatGlow(0, 0, WHITE, 0.5f); // must not touch anything
    EXPECT_EQ(empty.Width(), 0);
}

} // namespace
