#pragma once

// Pictures of the three curve types, side by side for an image list: image i
// is type i (smooth, ease out, ease in), 36 x 34 pixels with 16 colours, the
// curve dark on light paper inside a thin frame. The one-pixel margin round
// the frame is button-face grey and transparent in the mask.

#include "ui/bitmaps/image_pair.h"

namespace bitmaps {

constexpr int kCurveTypeWidth = 36;
constexpr int kCurveTypeHeight = 34;
constexpr int kCurveTypes = 3;

ImagePair MakeCurveTypes();

} // namespace bitmaps
