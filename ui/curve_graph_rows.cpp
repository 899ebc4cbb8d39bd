#include "ui/curve_graph_rows.h"

#include "core/eval_curve.h"
#include "core/glow_arithmetic.h"

CurveGraphRows ComputeCurveGraphRows(int width, int height, std::int32_t type, float low,
                                     float high) {
    CurveGraphRows rows{};
    rows.middleRow = (height + 1) / 2;
    // The polyline starts two rows above where factor 0 would put it.
    rows.start = GraphPoint{0, height - 5};
    for (int column = 1; column < width; ++column) {
        const float x = glow::RoundToFloat32(static_cast<double>(column) / width);
        const double y = glow::Widen(EvalCurve(type, x, low, high));
        int row = glow::TruncateToInt32(height - height * y);
        // Factor 1 lies on row 2 and factor 0 on row h − 3; the clamp to
        // h − 3 comes last, so it wins when the graph is very short.
        if (row <= 2) {
            row = 2;
        }
        if (row >= height - 3) {
            row = height - 3;
        }
        rows.points.push_back(GraphPoint{column, row});
    }
    return rows;
}
