#include "ui/bitmaps/curve_button.h"

#include "core/glow_settings.h"
#include "ui/bitmaps/curve_plot.h"
#include "ui/bitmaps/dialog_palette.h"

#include <cstdint>
#include <utility>

namespace bitmaps {
namespace {

namespace colour = dialog_colour;

constexpr int kGlyphWidth = 18;
constexpr int kGlyphHeight = 7;

// The two-pixel frame of a button face: `outerTopLeft` and `innerTopLeft`
// light or darken the top and left edges, the other two the bottom and right.
struct Bevel {
    std::uint8_t outerTopLeft;
    std::uint8_t innerTopLeft;
    std::uint8_t outerBottomRight;
    std::uint8_t innerBottomRight;
};

constexpr Bevel kRaised{colour::kWhite, colour::kFace, colour::kBlack, colour::kShadow};
constexpr Bevel kSunken{colour::kShadow, colour::kBlack, colour::kWhite, colour::kFace};

void DrawBevel(IndexedImage& image, int left, const Bevel& bevel) {
    const int right = left + kCurveButtonFaceWidth - 1;
    const int bottom = kCurveButtonHeight - 1;
    // Bottom and right first, so the top-left colours win at the two corners
    // they share, as on a Windows push button.
    image.FillRect(left, bottom, kCurveButtonFaceWidth, 1, bevel.outerBottomRight);
    image.FillRect(right, 0, 1, kCurveButtonHeight, bevel.outerBottomRight);
    image.FillRect(left + 1, bottom - 1, kCurveButtonFaceWidth - 2, 1, bevel.innerBottomRight);
    image.FillRect(right - 1, 1, 1, kCurveButtonHeight - 2, bevel.innerBottomRight);
    image.FillRect(left, 0, kCurveButtonFaceWidth - 1, 1, bevel.outerTopLeft);
    image.FillRect(left, 0, 1, kCurveButtonHeight - 1, bevel.outerTopLeft);
    image.FillRect(left + 1, 1, kCurveButtonFaceWidth - 3, 1, bevel.innerTopLeft);
    image.FillRect(left + 1, 1, 1, kCurveButtonHeight - 3, bevel.innerTopLeft);
}

// The S-shaped smooth curve, centred on the face and moved by (shift, shift).
void DrawGlyph(IndexedImage& image, int faceLeft, int shift, std::uint8_t ink, std::uint8_t soft) {
    const PlotBox box{faceLeft + (kCurveButtonFaceWidth - kGlyphWidth) / 2 + shift,
                      (kCurveButtonHeight - kGlyphHeight) / 2 + shift, kGlyphWidth, kGlyphHeight};
    DrawSmoothCurve(image, CURVE_SMOOTH, box, ink, soft);
}

} // namespace

ImagePair MakeCurveButton() {
    IndexedImage image(kCurveButtonFaceWidth * kCurveButtonFaces, kCurveButtonHeight, 4,
                       colour::Palette(), colour::kFace);

    const int normal = 0;
    DrawBevel(image, normal, kRaised);
    DrawGlyph(image, normal, 0, colour::kInk, colour::kSoftInk);

    // Pressed: sunk in, the glyph one pixel down and to the right.
    const int pressed = kCurveButtonFaceWidth;
    DrawBevel(image, pressed, kSunken);
    DrawGlyph(image, pressed, 1, colour::kInk, colour::kSoftInk);

    // Disabled: the glyph etched in grey with a white highlight below right.
    const int disabled = 2 * kCurveButtonFaceWidth;
    DrawBevel(image, disabled, kRaised);
    DrawGlyph(image, disabled, 1, colour::kWhite, colour::kWhite);
    DrawGlyph(image, disabled, 0, colour::kShadow, colour::kShadow);

    IndexedImage mask = MaskOf(image, colour::kFace);
    return ImagePair{std::move(image), std::move(mask)};
}

} // namespace bitmaps
