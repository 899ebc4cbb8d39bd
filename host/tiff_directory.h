#pragma once

// The first directory of a TIFF: the integer tags that say where and how its
// pixels lie, each with its values as the file holds them, unchecked.

#include "host/byte_source.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace imageio {

enum TiffTag : std::uint16_t {
    TIFF_WIDTH = 256,
    TIFF_HEIGHT = 257,
    TIFF_BITS_PER_SAMPLE = 258,
    TIFF_COMPRESSION = 259,
    TIFF_PHOTOMETRIC = 262,
    TIFF_STRIP_OFFSETS = 273,
    TIFF_SAMPLES_PER_PIXEL = 277,
    TIFF_ROWS_PER_STRIP = 278,
    TIFF_STRIP_BYTE_COUNTS = 279,
    TIFF_PLANAR_CONFIGURATION = 284,
    TIFF_PREDICTOR = 317,
    TIFF_COLOUR_MAP = 320,
    TIFF_TILE_WIDTH = 322,
    TIFF_SAMPLE_FORMAT = 339,
};

enum TiffCompressionCode : std::uint32_t {
    TIFF_UNCOMPRESSED = 1,
    TIFF_LZW = 5,
    TIFF_ADOBE_DEFLATE = 8,
    TIFF_PACKBITS = 32773,
    TIFF_DEFLATE = 32946,
};

struct TiffDirectory {
    bool bigEndian = false;
    std::map<std::uint16_t, std::vector<std::uint32_t>> tags;

    bool Has(std::uint16_t tag) const { return tags.count(tag) != 0; }
    std::vector<std::uint32_t> Values(std::uint16_t tag) const {
        const auto found = tags.find(tag);
        return found == tags.end() ? std::vector<std::uint32_t>{} : found->second;
    }
    std::uint32_t Value(std::uint16_t tag, std::uint32_t absent) const {
        const auto found = tags.find(tag);
        return found == tags.end() ? absent : found->second.front();
    }
};

// Unset when the file is no TIFF or its directory cannot be read; for a TIFF
// whose directory cannot be read, `damage` says why.
std::optional<TiffDirectory> ReadTiffDirectory(const ByteSource& file,
                                               std::string* damage = nullptr);

// Whether the file starts as a big-endian TIFF does.
bool IsBigEndianTiff(const ByteSource& file);

} // namespace imageio
