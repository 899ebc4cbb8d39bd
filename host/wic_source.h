#pragma once

// Images opened through the Windows imaging component, or by hand when it
// cannot decode them, and the checks of their size before any pixel is
// decoded.

#include "host/image_source.h"

#include <cstdint>
#include <memory>
#include <string>

namespace imageio {

class Imaging;

// The image at `path`, through the imaging component or, for a TIFF that it
// cannot decode, by hand. Refuses images larger than MAX_IMAGE_SIDE on a
// side, and those whose file is too small to hold the pixels they claim.
std::unique_ptr<ImageSource> OpenImage(const Imaging& imaging, const std::string& path,
                                       Purpose purpose);

// Refuses, before any pixel is decoded, an image whose claimed size needs
// more memory than the machine has free, at `bytesPerPixel` while it is read
// and glowed; the header alone can claim any size.
void CheckFitsInMemory(const ImageSource& source, std::uint64_t bytesPerPixel,
                       const std::string& path);

} // namespace imageio
