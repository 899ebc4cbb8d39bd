#pragma once

#include <cstdint>
#include <vector>

// What the curve graph strokes, in client pixels: a dotted middle line on row
// `middleRow`, and a polyline that starts at `start` and runs through
// `points`, one per column from 1 to width − 1. A pure function of the
// graph's size and the curve, so that it can be checked apart from painting.
struct GraphPoint {
    int x;
    int y;

    friend bool operator==(const GraphPoint&, const GraphPoint&) = default;
};

struct CurveGraphRows {
    int middleRow;
    GraphPoint start;
    std::vector<GraphPoint> points;
};

CurveGraphRows ComputeCurveGraphRows(int width, int height, std::int32_t type, float low,
                                     float high);
