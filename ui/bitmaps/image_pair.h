#pragma once

// A picture for an image list together with its mask.

#include "ui/bitmaps/indexed_image.h"

namespace bitmaps {

struct ImagePair {
    IndexedImage image;
    IndexedImage mask;
};

} // namespace bitmaps
