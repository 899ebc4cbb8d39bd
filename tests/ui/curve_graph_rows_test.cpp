/*
 * Checks ComputeCurveGraphRows on a 100 × 80 graph. The tests cover one point per column from 1 to
 * W − 1, rows that never move down as life grows, flat runs below and above the clips, and
 * degenerate widths and heights.
 */
#include "core/glow_settings.h"
#include "ui/curve_graph_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int W = 100;
constexpr int H = 80;
constexpr int TOP = 2;        // factor 1
constexpr int BOTTOM = H - 3; // factor 0

// The point for column c sits at index c − 1; at() throws for a column outside 1..W − 1.
int RowAt(const CurveGraphRows& rows, int column) {
    return rows.points.at(static_cast<std::size_t>(column - 1)).y;
}

TEST(CurveGraphRows, DefaultCurveRisesAsAnSFromBottomLeftToTopRight) {
    const CurveGraphRows rows = ComputeCurveGraphRows(W, H, CURVE_SMOOTH, 0.0f, 1.0f);
    EXPECT_EQ(rows.middleRow, 40);
    // The start point sits at column 0 on row H − 5, which is 75 here.
    EXPECT_EQ(rows.start, (GraphPoint{0, H - 5}));
    ASSERT_EQ(rows.points.size(), std::size_t{W - 1});
    for (int column = 1; column < W; ++column) {
        EXPECT_EQ(rows.points[std::size_t(column - 1)].x, column);
        if (column > 1) {
            // Smaller y is higher on screen, so rows that never increase mean a rising curve.
            EXPECT_LE(RowAt(rows, column), RowAt(rows, column - 1)) << column;
        }
    }
    EXPECT_EQ(RowAt(rows, 1), BOTTOM);
    EXPECT_EQ(RowAt(rows, 50), 40); // S-curve passes the middle at half life
    EXPECT_EQ(RowAt(rows, 25), 67); // flat start: 80 − 80 × 0.15625
    EXPECT_EQ(RowAt(rows, W - 1), TOP);
}

struct ClipCase {
    const char* name;
    float low;
    float high;
    int lastBottomColumn; // rows up to here lie on the bottom row
    int firstTopColumn;   // rows from here on lie on the top row
};

class CurveGraphClips : public testing::TestWithParam<ClipCase> {};

// Columns between the two flat runs are checked only for not dropping.
TEST_P(CurveGraphClips, FlatOutsideTheClips) {
    const ClipCase& c = GetParam();
    const CurveGraphRows rows = ComputeCurveGraphRows(W, H, CURVE_SMOOTH, c.low, c.high);
    for (int column = 1; column < W; ++column) {
        if (column <= c.lastBottomColumn) {
            EXPECT_EQ(RowAt(rows, column), BOTTOM) << column;
        } else if (column >= c.firstTopColumn) {
            EXPECT_EQ(RowAt(rows, column), TOP) << column;
        } else {
            EXPECT_LE(RowAt(rows, column), RowAt(rows, column - 1)) << column; // rising
        }
    }
}

std::string NameOf(const testing::TestParamInfo<ClipCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Clips, CurveGraphClips,
                         testing::Values(ClipCase{"rising", 0.3f, 0.7f, 30, 70},
                                         ClipCase{"crossed", 0.7f, 0.3f, 69, 70},
                                         // Equal clips: the column exactly there meets 0 / 0 and
                                         // still gets a clamped row, the top one.
                                         ClipCase{"equal", 0.5f, 0.5f, 49, 50}),
                         NameOf);

TEST(CurveGraphRows, ClippedCurveCrossesTheMiddleHalfwayBetweenItsClips) {
    const CurveGraphRows rows = ComputeCurveGraphRows(W, H, CURVE_SMOOTH, 0.3f, 0.7f);
    // Halfway between clips 0.3 and 0.7 is 0.5, at column 50, which lands on the middle row 40.
    EXPECT_EQ(RowAt(rows, 50), 40);
    EXPECT_GT(RowAt(rows, 40), 40);
    EXPECT_LT(RowAt(rows, 60), 40);
}

TEST(CurveGraphRows, OnePixelWideDrawsOnlyTheStart) {
    // Width 1 leaves no columns from 1 to W − 1, so only the start remains.
    const CurveGraphRows rows = ComputeCurveGraphRows(1, H, CURVE_SMOOTH, 0.0f, 1.0f);
    EXPECT_TRUE(rows.points.empty());
    EXPECT_EQ(rows.start, (GraphPoint{0, H - 5}));
}

TEST(CurveGraphRows, TooShortForBothClampsTheLastOneWins) {
    // At height 4 the top row 2 lies below the bottom row H − 3 = 1, and every point ends on row
    // 1.
    const CurveGraphRows rows = ComputeCurveGraphRows(20, 4, CURVE_EASE_IN, 0.0f, 1.0f);
    for (const GraphPoint& point : rows.points) {
        EXPECT_EQ(point.y, 1) << point.x;
    }
}

} // namespace
