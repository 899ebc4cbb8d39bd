/*
 * Starts all 16 entries black and then sets only the named indices, so kBlack and the unused
 * entries stay black and MaskOf finds pure black at index 0.
 */
#include "ui/bitmaps/dialog_palette.h"

namespace bitmaps::dialog_colour {

std::vector<Rgb> Palette() {
    std::vector<Rgb> palette(16, Rgb{0, 0, 0});
    palette[kWhite] = Rgb{255, 255, 255};
    palette[kFace] = Rgb{192, 192, 192};
    palette[kShadow] = Rgb{128, 128, 128};
    palette[kInk] = Rgb{18, 42, 128};
    palette[kPaper] = Rgb{250, 250, 244};
    palette[kFrame] = Rgb{118, 122, 136};
    palette[kGrid] = Rgb{222, 224, 232};
    palette[kSoftInk] = Rgb{140, 156, 200};
    return palette;
}

} // namespace bitmaps::dialog_colour
