#pragma once

// An opened image's rows as a frame's 16-bit RGBA pixels or as a mask's bytes.

#include "host/image_source.h"
#include "host/images.h"

#include <string>

namespace imageio {

// Every row of `source`, which has a layout, as 16-bit RGBA.
FrameImage ReadFramePixels(ImageSource& source);

// Every row of `source` as mask bytes; refuses, naming `path`, an image that
// holds no mask: an unknown pixel format, a palette with coloured entries, or
// RGB whose channels differ in any pixel.
ByteImage ReadMaskPixels(ImageSource& source, const std::string& path);

} // namespace imageio
