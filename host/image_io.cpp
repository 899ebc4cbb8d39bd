// Reading frames and masks from opened images.

#include "host/image_io.h"

#include "host/image_source.h"
#include "host/imaging.h"
#include "host/sample_layout.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using imageio::Channels;
using imageio::CheckFitsInMemory;
using imageio::Describe;
using imageio::Fail;
using imageio::ImageSource;
using imageio::Imaging;
using imageio::OpenImage;
using imageio::Purpose;
using imageio::SampleLayout;
using imageio::To16Bits;
using imageio::To8Bits;
using imageio::WithArticle;

namespace {

// Bytes per pixel while a frame is read (image, the host's bitmap and the
// glowed copy, with room to spare) and while a byte image is.
constexpr std::uint64_t FRAME_BYTES_PER_PIXEL = 40;
constexpr std::uint64_t BYTE_IMAGE_BYTES_PER_PIXEL = 4;

// --- Frames ---

void FrameRow(const ImageSource& source, const To16Bits& widen, const std::uint16_t* samples,
              BMM_Color_64* pixels) {
    const SampleLayout& layout = *source.layout;
    if (layout.channels == Channels::Palette) {
        for (UINT x = 0; x < source.width; ++x) {
            pixels[x] = source.palette[samples[x]];
        }
        return;
    }
    const auto [red, green, blue, alpha] = layout.rgba;
    const auto perPixel = static_cast<std::size_t>(layout.samples);
    for (UINT x = 0; x < source.width; ++x) {
        const std::uint16_t* pixel = samples + x * perPixel;
        pixels[x] = BMM_Color_64{widen(pixel[red]), widen(pixel[green]), widen(pixel[blue]),
                                 alpha < 0 ? std::uint16_t{65535} : widen(pixel[alpha])};
    }
}

FrameImage ReadFramePixels(ImageSource& source) {
    FrameImage image;
    image.width = static_cast<int>(source.width);
    image.height = static_cast<int>(source.height);
    image.pixels.resize(std::size_t{source.width} * source.height);
    const To16Bits widen(source.layout->bits);
    std::vector<std::uint16_t> samples(std::size_t{source.width} *
                                       static_cast<std::size_t>(source.layout->samples));
    for (UINT y = 0; y < source.height; ++y) {
        source.ReadRow(y, samples.data());
        FrameRow(source, widen, samples.data(),
                 image.pixels.data() + std::size_t{y} * source.width);
    }
    return image;
}

// --- Masks ---

// The byte of each palette index, refusing a palette with any coloured entry;
// empty for other layouts. Refuses a pixel format that holds no mask.
std::vector<std::uint8_t> MaskLevels(const ImageSource& source, const std::string& path) {
    if (!source.layout) {
        Fail("'" + path + "' is " + WithArticle(source.formatName) + " " + source.container +
             ", not a mask");
    }
    std::vector<std::uint8_t> levels;
    if (source.layout->channels != Channels::Palette) {
        return levels;
    }
    const To8Bits narrow(16);
    for (const BMM_Color_64& entry : source.palette) {
        if (entry.r != entry.g || entry.r != entry.b) {
            Fail("'" + path + "' is a palette image with coloured entries, not a mask");
        }
        levels.push_back(narrow(entry.r));
    }
    return levels;
}

// Refuses RGB whose channels differ in any pixel: such an image is a picture, not a mask.
void MaskRow(const ImageSource& source, const To8Bits& narrow,
             const std::vector<std::uint8_t>& levels, const std::uint16_t* samples,
             std::uint8_t* bytes, const std::string& path) {
    const SampleLayout& layout = *source.layout;
    const auto perPixel = static_cast<std::size_t>(layout.samples);
    const int red = layout.rgba[0];
    const int green = layout.rgba[1];
    const int blue = layout.rgba[2];
    for (UINT x = 0; x < source.width; ++x) {
        const std::uint16_t* pixel = samples + x * perPixel;
        if (layout.channels == Channels::Palette) {
            bytes[x] = levels[pixel[0]];
            continue;
        }
        if (pixel[red] != pixel[green] || pixel[red] != pixel[blue]) {
            Fail("'" + path + "' is " + Describe(layout) + " with unequal channels, not a mask");
        }
        bytes[x] = narrow(pixel[red]);
    }
}

ByteImage ReadMaskPixels(ImageSource& source, const std::vector<std::uint8_t>& levels,
                         const std::string& path) {
    ByteImage image;
    image.width = static_cast<int>(source.width);
    image.height = static_cast<int>(source.height);
    image.bytes.resize(std::size_t{source.width} * source.height);
    const To8Bits narrow(source.layout->bits);
    std::vector<std::uint16_t> samples(std::size_t{source.width} *
                                       static_cast<std::size_t>(source.layout->samples));
    for (UINT y = 0; y < source.height; ++y) {
        source.ReadRow(y, samples.data());
        MaskRow(source, narrow, levels, samples.data(),
                image.bytes.data() + std::size_t{y} * source.width, path);
    }
    return image;
}

} // namespace

FrameImage ReadFrameImage(const std::string& path) {
    Imaging imaging;
    const std::unique_ptr<ImageSource> source = OpenImage(imaging, path, Purpose::Frame);
    CheckFitsInMemory(*source, FRAME_BYTES_PER_PIXEL, path);
    return ReadFramePixels(*source);
}

ByteImage ReadByteImage(const std::string& path, int width, int height) {
    Imaging imaging;
    const std::unique_ptr<ImageSource> source = OpenImage(imaging, path, Purpose::Mask);
    if (width >= 0 && (source->width != static_cast<UINT>(width) ||
                       source->height != static_cast<UINT>(height))) {
        Fail("'" + path + "' is " + std::to_string(source->width) + " x " +
             std::to_string(source->height) + " pixels, the frame " + std::to_string(width) +
             " x " + std::to_string(height));
    }
    CheckFitsInMemory(*source, BYTE_IMAGE_BYTES_PER_PIXEL, path);
    const std::vector<std::uint8_t> levels = MaskLevels(*source, path);
    return ReadMaskPixels(*source, levels, path);
}
