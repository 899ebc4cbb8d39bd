#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// PNG and TIFF files written byte by byte, in layouts that the imaging
// component cannot encode (1-bit grey, grey+alpha, palette, 16-bit grey+alpha
// TIFF...), so that reading them is tested on real files as other tools write
// them. PNG uncompressed; TIFF uncompressed, PackBits or LZW, in strips.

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
    bool tiffWhiteIsZero = false; // grey stored inverted (photometric 0)
    // 1 none, 5 LZW, 32773 PackBits; any other is only the tag, over
    // uncompressed strips.
    std::uint16_t tiffCompression = 1;
    std::uint16_t tiffPredictor = 1; // 2 differences 8- and 16-bit samples; others only the tag
    int tiffRowsPerStrip = 0;        // 0: one strip
    // When set, the one strip's bytes as they are, for damaged data.
    std::vector<std::uint8_t> tiffStrip = {};
    // Directory entries as a damaged file holds them: each tag's values
    // replace those written (a new tag is added as LONG); no values remove it.
    std::map<std::uint16_t, std::vector<std::uint32_t>> tiffTagChanges = {};
};

void WriteRawPng(const std::string& path, const RawImage& image);
void WriteRawTiff(const std::string& path, const RawImage& image);
// The bytes of the file that WriteRawTiff writes.
std::vector<std::uint8_t> RawTiffBytes(const RawImage& image);
