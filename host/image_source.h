#pragma once

// An image opened for reading, through the imaging component (wic_source.h)
// or by hand (tiff_strips.h), checked for size before any pixel is decoded.

#include "host/sample_layout.h"

#include "sdk/bmm_color.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace imageio {

// The largest side of an image that is read.
inline constexpr std::uint32_t MAX_IMAGE_SIDE = 65535;

// An image whose size and layout are known and whose rows are decoded on
// demand, so that nothing is decoded before the size is checked.
class ImageSource {
  public:
    ImageSource() = default;
    virtual ~ImageSource() = default;
    ImageSource(const ImageSource&) = delete;
    ImageSource& operator=(const ImageSource&) = delete;

    // Row `y` as `width * layout->samples` samples at the file's own depth.
    virtual void ReadRow(std::uint32_t y, std::uint16_t* samples) = 0;

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string container; // "PNG" or "TIFF"
    // Unset for a pixel format outside the known layouts, which `formatName`
    // names.
    std::optional<SampleLayout> layout;
    std::string formatName;
    // For a palette layout, an entry for every index its depth allows.
    std::vector<BMM_Color_64> palette;
};

// What the images are read for: an unknown pixel format is converted to 8-bit
// RGBA for a frame, but a mask must not come from a guess.
enum class Purpose { Frame, Mask };

// Refuses an image larger than MAX_IMAGE_SIDE on a side.
void CheckSides(std::uint32_t width, std::uint32_t height, const std::string& path);

// "a" or "an" before a description: "an 8-bit", "an 11-bit", "a 16-bit", "an
// unknown".
std::string WithArticle(const std::string& description);

} // namespace imageio
