#pragma once

// The dialog's banner: the product name in white pixel letters glowing on a
// dark backdrop, 298 x 49 pixels with a 256-colour palette.

#include "ui/bitmaps/indexed_image.h"

namespace bitmaps {

constexpr int kBannerWidth = 298;
constexpr int kBannerHeight = 49;

IndexedImage MakeBanner();

} // namespace bitmaps
