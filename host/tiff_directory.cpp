#include "host/tiff_directory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace imageio {

namespace {

constexpr std::uint16_t TIFF_TAGS[] = {
    TIFF_WIDTH,
    TIFF_HEIGHT,
    TIFF_BITS_PER_SAMPLE,
    TIFF_COMPRESSION,
    TIFF_PHOTOMETRIC,
    TIFF_STRIP_OFFSETS,
    TIFF_SAMPLES_PER_PIXEL,
    TIFF_ROWS_PER_STRIP,
    TIFF_STRIP_BYTE_COUNTS,
    TIFF_PLANAR_CONFIGURATION,
    TIFF_PREDICTOR,
    TIFF_COLOUR_MAP,
    TIFF_TILE_WIDTH,
    TIFF_SAMPLE_FORMAT,
};

// Enough for the colour map of 16-bit indices and a strip per row of the
// largest image; a header can claim any count.
constexpr std::uint32_t MAX_TIFF_VALUES = 3 * 65536;

} // namespace

std::optional<TiffDirectory> ReadTiffDirectory(const ByteSource& file, std::string* damage) {
    const auto damaged = [damage](const char* why) -> std::optional<TiffDirectory> {
        if (damage != nullptr) {
            *damage = why;
        }
        return std::nullopt;
    };
    TiffDirectory tiff;
    std::uint8_t header[8] = {};
    if (!file.ReadAt(0, header, sizeof header)) {
        return std::nullopt;
    }
    if (std::memcmp(header, "MM\0*", 4) == 0) {
        tiff.bigEndian = true;
    } else if (std::memcmp(header, "II*\0", 4) != 0) {
        return std::nullopt;
    }
    const auto number = [&](const std::uint8_t* bytes, std::size_t size) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            value |= std::uint32_t{bytes[tiff.bigEndian ? size - 1 - i : i]} << (8 * i);
        }
        return value;
    };
    const std::uint32_t directory = number(header + 4, 4);
    std::uint8_t countBytes[2] = {};
    if (!file.ReadAt(directory, countBytes, 2)) {
        return damaged("its directory lies beyond the end of the file");
    }
    std::vector<std::uint8_t> entries(12 * std::size_t{number(countBytes, 2)});
    if (!file.ReadAt(std::uint64_t{directory} + 2, entries.data(), entries.size())) {
        return damaged("its directory runs beyond the end of the file");
    }
    for (std::size_t at = 0; at < entries.size(); at += 12) {
        const std::uint8_t* entry = entries.data() + at;
        const auto tag = static_cast<std::uint16_t>(number(entry, 2));
        const std::uint32_t type = number(entry + 2, 2);
        const std::uint32_t count = number(entry + 4, 4);
        const std::size_t size = type == 1 ? 1 : type == 3 ? 2 : type == 4 ? 4 : 0;
        if (size == 0 || count == 0 || count > MAX_TIFF_VALUES ||
            std::find(std::begin(TIFF_TAGS), std::end(TIFF_TAGS), tag) == std::end(TIFF_TAGS)) {
            continue; // not an integer tag of TIFF_TAGS
        }
        // A tag given twice counts once, its first time; the values of the
        // others are not even read, so that a directory of 65535 copies of
        // one long tag costs no more than the tag once.
        if (tiff.tags.count(tag) != 0) {
            continue;
        }
        std::vector<std::uint8_t> bytes(count * size);
        if (bytes.size() <= 4) {
            std::memcpy(bytes.data(), entry + 8, bytes.size());
        } else if (!file.ReadAt(number(entry + 8, 4), bytes.data(), bytes.size())) {
            return damaged("the values of a tag lie beyond the end of the file");
        }
        std::vector<std::uint32_t>& values = tiff.tags[tag];
        for (std::size_t i = 0; i < count; ++i) {
            values.push_back(number(bytes.data() + i * size, size));
        }
    }
    return tiff;
}

bool IsBigEndianTiff(const ByteSource& file) {
    char order[2] = {};
    return file.ReadAt(0, order, 2) && order[0] == 'M' && order[1] == 'M';
}

} // namespace imageio
