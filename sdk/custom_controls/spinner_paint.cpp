// Painting of a spinner: two raised halves, each with a small arrow; a held
// half looks pressed, and the arrows are etched grey when disabled.

#include "sdk/custom_controls/gdi_helpers.h"
#include "sdk/custom_controls/spinner.h"

#include <algorithm>

namespace hostsdk::controls {

namespace {

// Draws a solid triangle pointing up or down, centred in `box`.
void DrawArrow(HDC dc, const RECT& box, bool up, int dx, int dy, COLORREF color) {
    const int width = static_cast<int>(box.right - box.left);
    const int height = static_cast<int>(box.bottom - box.top);
    const int rows = std::clamp(std::min((width + 1) / 2, height), 1, 4);
    const int centre = static_cast<int>(box.left) + (width - 1) / 2 + dx;
    const int top = static_cast<int>(box.top) + (height - rows) / 2 + dy;
    for (int row = 0; row < rows; ++row) {
        const int half = up ? row : rows - 1 - row;
        const RECT line{centre - half, top + row, centre + half + 1, top + row + 1};
        FillSolid(dc, line, color);
    }
}

} // namespace

void Spinner::Paint(HDC paint, const RECT& client) {
    const bool enabled = IsWindowEnabled(window_) != 0;
    const LONG middle = client.bottom / 2;
    const RECT halves[2] = {{client.left, client.top, client.right, middle},
                            {client.left, middle, client.right, client.bottom}};
    for (int index = 0; index < 2; ++index) {
        const bool up = index == 0;
        const bool held = pressed_ == (up ? Arrow::Up : Arrow::Down);
        RECT half = halves[index];
        FillSolid(paint, half, GetSysColor(COLOR_BTNFACE));
        DrawEdge(paint, &half, held ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
        const int shift = held ? 1 : 0;
        if (enabled) {
            DrawArrow(paint, half, up, shift, shift, GetSysColor(COLOR_BTNTEXT));
        } else {
            DrawArrow(paint, half, up, 1, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
            DrawArrow(paint, half, up, 0, 0, GetSysColor(COLOR_GRAYTEXT));
        }
    }
}

} // namespace hostsdk::controls
