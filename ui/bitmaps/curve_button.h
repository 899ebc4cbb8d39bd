#pragma once

// The faces of the small "curve" button, side by side for an image list:
// normal, pressed and disabled, each 48 x 13 pixels with 16 colours. The
// button-face grey inside the bevel is transparent in the mask, so the
// dialog's own face colour shows through.

#include "ui/bitmaps/image_pair.h"

namespace bitmaps {

constexpr int kCurveButtonFaceWidth = 48;
constexpr int kCurveButtonHeight = 13;
constexpr int kCurveButtonFaces = 3;

ImagePair MakeCurveButton();

} // namespace bitmaps
