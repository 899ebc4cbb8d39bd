#pragma once

// A palette picture: every pixel is an index into a colour table, the form in
// which the dialog bitmaps are both drawn and stored.

#include <cstdint>
#include <vector>

namespace bitmaps {

struct Rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

class IndexedImage {
  public:
    // A width x height picture of `bitsPerPixel` (4 or 8) with every pixel `fill`.
    IndexedImage(int width, int height, int bitsPerPixel, std::vector<Rgb> palette,
                 std::uint8_t fill);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bitsPerPixel_; }
    const std::vector<Rgb>& Palette() const { return palette_; }

    // Row 0 is the top row.
    std::uint8_t At(int x, int y) const;

    // Pixels outside the picture are ignored, so that shapes may overhang it.
    void Set(int x, int y, std::uint8_t index);
    void FillRect(int x, int y, int width, int height, std::uint8_t index);

  private:
    std::size_t Offset(int x, int y) const;

    int width_;
    int height_;
    int bitsPerPixel_;
    std::vector<Rgb> palette_;
    std::vector<std::uint8_t> pixels_;
};

// Index of `colour` in `palette`; throws std::invalid_argument when absent.
std::uint8_t IndexOf(const std::vector<Rgb>& palette, Rgb colour);

// The image-list mask of `image`: white where the image shows `transparent`,
// black everywhere else. It keeps the image's size, depth and palette, which
// must hold pure black and pure white.
IndexedImage MaskOf(const IndexedImage& image, std::uint8_t transparent);

} // namespace bitmaps
