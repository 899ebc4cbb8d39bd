#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// PNG and TIFF files written byte by byte, in layouts that the imaging
// component cannot encode (1-bit grey, grey+alpha, palette, 16-bit grey+alpha
// TIFF...), so that reading them is tested on real files as other tools write
// them. Uncompressed; a TIFF in one strip.

// The layouts that both formats name, and CMYK, which only TIFF does.
enum class RawLayout { Grey, GreyAlpha, Rgb, Rgba, Palette, Cmyk };

// Samples per pixel of a layout (1 for Palette: the index).
int SamplesPerPixel(RawLayout layout);

struct RawImage {
    RawLayout layout = RawLayout::Grey;
    int bits = 8; // per sample (per index for Palette): 1, 2, 4, 8 or 16
    int width = 0;
    int height = 0;
    // Row-major, a pixel's samples together in the layout's order; palette
    // indices for Palette.
    std::vector<std::uint16_t> samples;
    // Palette entries, 8 bits a channel (a TIFF colour map holds them times 257).
    std::vector<std::array<std::uint8_t, 3>> palette;

    // TIFF only, as other tools may write it:
    bool tiffBigEndian = false;
    bool tiffWhiteIsZero = false;      // grey stored inverted (photometric 0)
    std::uint16_t tiffCompression = 1; // only the tag: the strip stays uncompressed
};

void WriteRawPng(const std::string& path, const RawImage& image);
void WriteRawTiff(const std::string& path, const RawImage& image);
