#pragma once

// How the samples of PNG and TIFF pixels lie, and samples widened to 16 bits
// or narrowed to 8. Free of the imaging component, which wic_formats.h maps
// onto these layouts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace imageio {

// The layouts that PNG and TIFF share.
enum class Channels { Grey, GreyAlpha, Rgb, Rgba, Palette };

const char* NameOf(Channels channels);

// How the samples of one pixel format lie.
struct SampleLayout {
    Channels channels;
    int bits;                // per sample: 1, 2, 4, 8 or 16
    int samples;             // per pixel, padding included
    std::array<int, 4> rgba; // the sample of red, green, blue and alpha; alpha −1 for none
};

// "16-bit grey+alpha"
std::string Describe(const SampleLayout& layout);

inline constexpr std::array<int, 4> GREY{0, 0, 0, -1};
inline constexpr std::array<int, 4> GREY_ALPHA{0, 0, 0, 1};
inline constexpr std::array<int, 4> RGB{0, 1, 2, -1};
inline constexpr std::array<int, 4> BGR{2, 1, 0, -1};
inline constexpr std::array<int, 4> RGBA{0, 1, 2, 3};
inline constexpr std::array<int, 4> BGRA{2, 1, 0, 3};

// Where red, green, blue and alpha lie in a layout as PNG and TIFF store it.
std::array<int, 4> SampleOrder(Channels channels);

// Bytes of one row, whole bytes as both formats store them.
std::uint64_t RowBytes(std::uint64_t width, const SampleLayout& layout);

// Unpacks `count` samples of `bits` each: below 16 bits packed from the high
// bit down, as both formats store them; 16 bits in the given byte order.
void UnpackSamples(const std::uint8_t* bytes, int bits, bool bigEndian, std::size_t count,
                   std::uint16_t* samples);

// A sample of a given depth as 16 bits: 16-bit samples as they are, 8-bit ones
// times 257, lower depths stretched to 0..65535.
class To16Bits {
  public:
    explicit To16Bits(int bits);
    std::uint16_t operator()(std::uint16_t value) const {
        return bits_ == 16 ? value : table_[value];
    }

  private:
    int bits_;
    std::array<std::uint16_t, 256> table_;
};

// A sample of a given depth as a byte: lower depths stretched to 0..255,
// 16-bit samples rounded to the nearest value / 257, which is (value + 128) /
// 257 (257 being odd, no value lies halfway), so that a byte stored times 257
// comes back exact.
class To8Bits {
  public:
    explicit To8Bits(int bits);
    std::uint8_t operator()(std::uint16_t value) const {
        return bits_ == 16 ? static_cast<std::uint8_t>((value + 128u) / 257u) : table_[value];
    }

  private:
    int bits_;
    std::array<std::uint8_t, 256> table_;
};

} // namespace imageio
