#pragma once

// TIFFs read by hand, for the layouts that the imaging component refuses;
// strips uncompressed, PackBits or LZW.

#include "host/image_source.h"

#include <memory>
#include <string>

namespace imageio {

// The TIFF at `path` read strip by strip; fails saying what the file is
// when it is no TIFF or one whose samples cannot be read here.
std::unique_ptr<ImageSource> OpenTiffStrips(const std::string& path);

// Whether the file starts as a big-endian TIFF does.
bool IsBigEndianTiff(const std::string& path);

} // namespace imageio
