#pragma once

// Draws the shape of a glow curve, evaluated with EvalCurve, into a box of a
// palette picture: value 0 on the bottom row, 1 on the top row.

#include "ui/bitmaps/indexed_image.h"

#include <cstdint>

namespace bitmaps {

struct PlotBox {
    int left;
    int top;
    int width;  // columns; the first shows x = 0, the last x = 1
    int height; // rows
};

// A one-pixel line through every column's row. Where the curve climbs more
// than a row per column, each column also covers half the climb towards its
// neighbours, so the line has no gaps.
void DrawCurve(IndexedImage& image, std::int32_t type, const PlotBox& box, std::uint8_t ink);

// The same line with `soft` pixels beside it wherever the exact curve passes
// between two rows, which smooths the steps of the pixel line.
void DrawSmoothCurve(IndexedImage& image, std::int32_t type, const PlotBox& box, std::uint8_t ink,
                     std::uint8_t soft);

} // namespace bitmaps
