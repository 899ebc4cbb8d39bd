#pragma once

// Stores palette pictures as Windows BMP files (BITMAPFILEHEADER,
// BITMAPINFOHEADER, colour table, bottom-up rows padded to 4 bytes), the form
// the resource compiler takes for BITMAP resources.

#include "ui/bitmaps/indexed_image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bitmaps {

// The whole file, byte for byte; the same picture always gives the same bytes.
std::vector<std::uint8_t> EncodeBmp(const IndexedImage& image);

// Writes the file; throws std::runtime_error when it cannot.
void WriteBmpFile(const std::string& path, const IndexedImage& image);

} // namespace bitmaps
