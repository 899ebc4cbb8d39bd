#include "ui/bitmaps/curve_types.h"

#include "ui/bitmaps/curve_plot.h"
#include "ui/bitmaps/dialog_palette.h"

#include <utility>

namespace bitmaps {
namespace {

namespace colour = dialog_colour;

constexpr int kMargin = 1;    // transparent, round the frame
constexpr int kPlotInset = 4; // from the tile's edge to the curve's box
constexpr int kGridStep = 2;  // dotted guide lines: every other pixel

// Frame with its corner pixels left out, which rounds it a little.
void DrawFrame(IndexedImage& image, int left) {
    const int x0 = left + kMargin;
    const int y0 = kMargin;
    const int width = kCurveTypeWidth - 2 * kMargin;
    const int height = kCurveTypeHeight - 2 * kMargin;
    image.FillRect(x0 + 1, y0, width - 2, 1, colour::kFrame);
    image.FillRect(x0 + 1, y0 + height - 1, width - 2, 1, colour::kFrame);
    image.FillRect(x0, y0 + 1, 1, height - 2, colour::kFrame);
    image.FillRect(x0 + width - 1, y0 + 1, 1, height - 2, colour::kFrame);
    image.FillRect(x0 + 1, y0 + 1, width - 2, height - 2, colour::kPaper);
}

// Faint dotted lines through the middle of the plot, to read the curve by.
void DrawGuides(IndexedImage& image, const PlotBox& box) {
    const int middleColumn = box.left + box.width / 2;
    const int middleRow = box.top + box.height / 2;
    for (int x = box.left; x < box.left + box.width; x += kGridStep) {
        image.Set(x, middleRow, colour::kGrid);
    }
    for (int y = box.top; y < box.top + box.height; y += kGridStep) {
        image.Set(middleColumn, y, colour::kGrid);
    }
}

} // namespace

ImagePair MakeCurveTypes() {
    IndexedImage image(kCurveTypeWidth * kCurveTypes, kCurveTypeHeight, 4, colour::Palette(),
                       colour::kFace);
    // Picture i shows curve type i, the order of the type numbers.
    for (int type = 0; type < kCurveTypes; ++type) {
        const int left = type * kCurveTypeWidth;
        const PlotBox box{left + kPlotInset, kPlotInset, kCurveTypeWidth - 2 * kPlotInset,
                          kCurveTypeHeight - 2 * kPlotInset};
        DrawFrame(image, left);
        DrawGuides(image, box);
        DrawSmoothCurve(image, type, box, colour::kInk, colour::kSoftInk);
    }
    IndexedImage mask = MaskOf(image, colour::kFace);
    return ImagePair{std::move(image), std::move(mask)};
}

} // namespace bitmaps
