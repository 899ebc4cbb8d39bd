#pragma once

// TIFFs read by hand, for the layouts that the imaging component refuses;
// strips uncompressed, PackBits or LZW. Every field of the directory is
// checked before it is used, and a file whose strips cannot hold the pixels
// it claims is refused before anything is allocated for them.

#include "host/byte_source.h"
#include "host/image_source.h"

#include <memory>
#include <string>

namespace imageio {

// The TIFF in `file` read strip by strip; `path` names it in messages. Fails
// saying what the file is when it is no TIFF, one whose samples cannot be read
// here, or one that is damaged.
std::unique_ptr<ImageSource> OpenTiffStrips(std::unique_ptr<ByteSource> file,
                                            const std::string& path);

} // namespace imageio
