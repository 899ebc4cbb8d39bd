/*
 * Converts the decoded rows of an ImageSource either into 16-bit RGBA frame pixels or into one
 * byte per pixel for a mask. Both public readers allocate the whole image first. They then reuse a
 * single row buffer of width times samples per pixel: ReadRow fills it, and FrameRow or MaskRow
 * converts it into that row's slice of the image. The frame path expects the source's layout to be
 * set. The mask path checks the layout first through MaskLevels, which also builds the palette's
 * byte lookup before any row is decoded.
 */
#include "host/image_rows.h"

#include "host/image_failure.h"
#include "host/sample_layout.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imageio {

namespace {

// --- Frames ---

void FrameRow(const ImageSource& source, const To16Bits& widen, const std::uint16_t* samples,
              BMM_Color_64* pixels) {
    const SampleLayout& layout = *source.layout;
    // A palette layout's samples are indices, one per pixel, looked up directly in the palette,
    // whose entries are already 16-bit, so no widening applies.
    if (layout.channels == Channels::Palette) {
        for (std::uint32_t x = 0; x < source.width; ++x) {
            pixels[x] = source.palette[samples[x]];
        }
        return;
    }
    // rgba holds each channel's offset within a pixel's samples; a negative alpha offset means
    // there is no alpha channel, and the pixel is made fully opaque at 65535.
    const auto [red, green, blue, alpha] = layout.rgba;
    const auto perPixel = static_cast<std::size_t>(layout.samples);
    for (std::uint32_t x = 0; x < source.width; ++x) {
        // Samples are interleaved: with 4 samples a pixel, pixel 3 starts at sample 12.
        const std::uint16_t* pixel = samples + x * perPixel;
        pixels[x] = BMM_Color_64{widen(pixel[red]), widen(pixel[green]), widen(pixel[blue]),
                                 alpha < 0 ? std::uint16_t{65535} : widen(pixel[alpha])};
    }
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
    // Other layouts need no lookup; MaskRow checks their channels pixel by pixel instead.
    if (source.layout->channels != Channels::Palette) {
        return levels;
    }
    // Palette entries are already 16-bit, so this narrowing is built for 16 bits whatever the
    // file's depth.
    const To8Bits narrow(16);
    for (const BMM_Color_64& entry : source.palette) {
        // Only grey entries pass, so red stands for all three channels and becomes that index's
        // mask byte.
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
    for (std::uint32_t x = 0; x < source.width; ++x) {
        const std::uint16_t* pixel = samples + x * perPixel;
        // Palette pixels index the levels from MaskLevels, which has one byte per palette entry.
        if (layout.channels == Channels::Palette) {
            bytes[x] = levels[pixel[0]];
            continue;
        }
        // Channels are compared at the file's own depth, before narrowing to a byte.
        if (pixel[red] != pixel[green] || pixel[red] != pixel[blue]) {
            Fail("'" + path + "' is " + Describe(layout) + " with unequal channels, not a mask");
        }
        bytes[x] = narrow(pixel[red]);
    }
}

// One row of samples, multiplied in size_t rather than in the 32-bit width type.
std::vector<std::uint16_t> RowOfSamples(const ImageSource& source) {
    return std::vector<std::uint16_t>(std::size_t{source.width} *
                                      static_cast<std::size_t>(source.layout->samples));
}

} // namespace

FrameImage ReadFramePixels(ImageSource& source) {
    FrameImage image;
    image.width = static_cast<int>(source.width);
    image.height = static_cast<int>(source.height);
    // The product of the two 32-bit sides is taken in size_t.
    image.pixels.resize(std::size_t{source.width} * source.height);
    // Built once from the file's sample depth and applied to every non-palette sample.
    const To16Bits widen(source.layout->bits);
    std::vector<std::uint16_t> samples = RowOfSamples(source);
    for (std::uint32_t y = 0; y < source.height; ++y) {
        // The one buffer is overwritten by each ReadRow before FrameRow reads it; output row y
        // starts at y times width.
        source.ReadRow(y, samples.data());
        FrameRow(source, widen, samples.data(),
                 image.pixels.data() + std::size_t{y} * source.width);
    }
    return image;
}

ByteImage ReadMaskPixels(ImageSource& source, const std::string& path) {
    // Runs first, so a source with no layout is refused before layout is dereferenced below, and a
    // coloured palette is refused before any row is decoded.
    const std::vector<std::uint8_t> levels = MaskLevels(source, path);
    ByteImage image;
    image.width = static_cast<int>(source.width);
    image.height = static_cast<int>(source.height);
    image.bytes.resize(std::size_t{source.width} * source.height);
    const To8Bits narrow(source.layout->bits);
    std::vector<std::uint16_t> samples = RowOfSamples(source);
    for (std::uint32_t y = 0; y < source.height; ++y) {
        source.ReadRow(y, samples.data());
        MaskRow(source, narrow, levels, samples.data(),
                image.bytes.data() + std::size_t{y} * source.width, path);
    }
    return image;
}

} // namespace imageio
