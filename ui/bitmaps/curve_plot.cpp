#include "ui/bitmaps/curve_plot.h"

#include "core/eval_curve.h"

#include <algorithm>
#include <cmath>

namespace bitmaps {

namespace {

// Rows down from the box's top, not rounded.
double ExactRow(std::int32_t type, const PlotBox& box, int column) {
    const float x = static_cast<float>(column) / static_cast<float>(box.width - 1);
    const auto value = static_cast<double>(EvalCurve(type, x, 0.0f, 1.0f));
    return (1.0 - value) * (box.height - 1);
}

// The row on which column `column` (0 .. box.width - 1) of the curve lies.
int CurveRow(std::int32_t type, const PlotBox& box, int column) {
    return box.top + static_cast<int>(std::lround(ExactRow(type, box, column)));
}

// How far off its row the exact curve must pass to earn a soft pixel.
constexpr double kSoftThreshold = 0.25;

} // namespace

void DrawCurve(IndexedImage& image, std::int32_t type, const PlotBox& box, std::uint8_t ink) {
    for (int column = 0; column < box.width; ++column) {
        const int row = CurveRow(type, box, column);
        int first = row;
        int last = row;
        // Of the rows between two neighbouring columns, the left column takes
        // the nearer half rounded down and the right column the rest.
        if (column > 0) {
            const int previous = CurveRow(type, box, column - 1);
            const int reach = std::abs(previous - row) / 2;
            first = std::min(first, previous < row ? row - reach : row);
            last = std::max(last, previous > row ? row + reach : row);
        }
        if (column + 1 < box.width) {
            const int next = CurveRow(type, box, column + 1);
            const int reach = (std::abs(next - row) - 1) / 2;
            if (reach > 0) {
                first = std::min(first, next < row ? row - reach : row);
                last = std::max(last, next > row ? row + reach : row);
            }
        }
        for (int y = first; y <= last; ++y) {
            image.Set(box.left + column, y, ink);
        }
    }
}

void DrawSmoothCurve(IndexedImage& image, std::int32_t type, const PlotBox& box, std::uint8_t ink,
                     std::uint8_t soft) {
    for (int column = 0; column < box.width; ++column) {
        const double exact = ExactRow(type, box, column);
        const double offset = exact - std::round(exact);
        if (std::abs(offset) > kSoftThreshold) {
            image.Set(box.left + column, CurveRow(type, box, column) + (offset > 0.0 ? 1 : -1),
                      soft);
        }
    }
    DrawCurve(image, type, box, ink);
}

} // namespace bitmaps
