#pragma once

// An image opened for reading, through the imaging component or by hand,
// checked for size before any pixel is decoded.

#include "host/sample_layout.h"

#include "sdk/bmm_color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace imageio {

class Imaging;

// An image whose size and layout are known and whose rows are decoded on
// demand, so that nothing is decoded before the size is checked.
class ImageSource {
  public:
    ImageSource() = default;
    virtual ~ImageSource() = default;
    ImageSource(const ImageSource&) = delete;
    ImageSource& operator=(const ImageSource&) = delete;

    // Row `y` as `width * layout->samples` samples at the file's own depth.
    virtual void ReadRow(UINT y, std::uint16_t* samples) = 0;

    UINT width = 0;
    UINT height = 0;
    std::string container; // "PNG" or "TIFF"
    // Unset for a pixel format outside KNOWN_FORMATS, which `formatName` names.
    std::optional<SampleLayout> layout;
    std::string formatName;
    // For a palette layout, an entry for every index its depth allows.
    std::vector<BMM_Color_64> palette;
};

// What the images are read for: an unknown pixel format is converted to 8-bit
// RGBA for a frame, but a mask must not come from a guess.
enum class Purpose { Frame, Mask };

// The image at `path`, through the imaging component or, for a TIFF that it
// cannot decode, by hand. Refuses images larger than 65535 pixels on a side.
std::unique_ptr<ImageSource> OpenImage(const Imaging& imaging, const std::string& path,
                                       Purpose purpose);

// Refuses, before any pixel is decoded, an image whose claimed size needs
// more memory than the machine has free, at `bytesPerPixel` while it is read
// and glowed; the header alone can claim any size.
void CheckFitsInMemory(const ImageSource& source, std::uint64_t bytesPerPixel,
                       const std::string& path);

// "a" or "an" before a description: "an 8-bit", "an 11-bit", "a 16-bit", "an
// unknown".
std::string WithArticle(const std::string& description);

} // namespace imageio
