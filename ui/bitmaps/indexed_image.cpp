/*
 * Stores one byte per pixel, row by row from the top, whatever the bit depth; the depth only fixes
 * the palette size the constructor demands. At throws for a pixel outside the picture, while Set
 * and FillRect drop such pixels. MaskOf builds a second picture with the same palette by painting
 * white over a black fill.
 */
#include "ui/bitmaps/indexed_image.h"

#include <stdexcept>
#include <utility>

namespace bitmaps {

IndexedImage::IndexedImage(int width, int height, int bitsPerPixel, std::vector<Rgb> palette,
                           std::uint8_t fill)
    : width_(width), height_(height), bitsPerPixel_(bitsPerPixel), palette_(std::move(palette)) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("image size must be positive");
    }
    if (bitsPerPixel != 4 && bitsPerPixel != 8) {
        throw std::invalid_argument("only 4 and 8 bits per pixel are stored");
    }
    // A 4-bit picture needs exactly 16 colours and an 8-bit one 256, and the fill index must lie
    // inside them.
    if (palette_.size() != (std::size_t{1} << bitsPerPixel) || fill >= palette_.size()) {
        throw std::invalid_argument("the palette must fill the depth and hold the fill colour");
    }
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

std::size_t IndexedImage::Offset(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
}

std::uint8_t IndexedImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        throw std::out_of_range("pixel outside the image");
    }
    return pixels_[Offset(x, y)];
}

void IndexedImage::Set(int x, int y, std::uint8_t index) {
    // The index is checked even for a pixel that is then skipped, so a bad colour throws wherever
    // it is drawn.
    if (index >= palette_.size()) {
        throw std::out_of_range("colour index outside the palette");
    }
    if (x >= 0 && y >= 0 && x < width_ && y < height_) {
        pixels_[Offset(x, y)] = index;
    }
}

void IndexedImage::FillRect(int x, int y, int width, int height, std::uint8_t index) {
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            Set(column, row, index);
        }
    }
}

std::uint8_t IndexOf(const std::vector<Rgb>& palette, Rgb colour) {
    // The first match wins, so a colour listed twice yields the lower index.
    for (std::size_t i = 0; i < palette.size(); ++i) {
        if (palette[i] == colour) {
            return static_cast<std::uint8_t>(i);
        }
    }
    throw std::invalid_argument("colour not in the palette");
}

IndexedImage MaskOf(const IndexedImage& image, std::uint8_t transparent) {
    const std::uint8_t black = IndexOf(image.Palette(), Rgb{0, 0, 0});
    const std::uint8_t white = IndexOf(image.Palette(), Rgb{255, 255, 255});
    IndexedImage mask(image.Width(), image.Height(), image.BitsPerPixel(), image.Palette(), black);
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            if (image.At(x, y) == transparent) {
                mask.Set(x, y, white);
            }
        }
    }
    return mask;
}

} // namespace bitmaps
