/*
 * Describes PNG and TIFF sample layouts and converts their samples. It covers row sizes, unpacking
 * of packed or 16-bit samples, and lookup tables that stretch depths of up to 8 bits to a full 8-
 * or 16-bit range.
 */
#include "host/sample_layout.h"

#include <algorithm>

namespace imageio {

namespace {

// The values of a low depth (1 to 8 bits) stretched so that the largest becomes
// `top`, as PNG prescribes: value × top / largest. Looked up rather than divided,
// since a division per sample costs as much as decoding the sample.
template <typename T> std::array<T, 256> StretchTable(int bits, unsigned top) {
    // Depths above 8 leave the table zero, and the converters read the table only for depths other
    // than 16. For 2 bits and a top of 255 the values are 0, 85, 170, 255.
    std::array<T, 256> table{};
    if (bits <= 8) {
        const unsigned largest = (1u << static_cast<unsigned>(bits)) - 1;
        for (unsigned value = 0; value <= largest; ++value) {
            table[value] = static_cast<T>(value * top / largest);
        }
    }
    return table;
}

} // namespace

const char* NameOf(Channels channels) {
    switch (channels) {
    case Channels::Grey:
        return "grey";
    case Channels::GreyAlpha:
        return "grey+alpha";
    case Channels::Rgb:
        return "RGB";
    case Channels::Rgba:
        return "RGBA";
    case Channels::Palette:
        return "palette";
    }
    return "";
}

std::string Describe(const SampleLayout& layout) {
    return std::to_string(layout.bits) + "-bit " + NameOf(layout.channels);
}

std::array<int, 4> SampleOrder(Channels channels) {
    switch (channels) {
    case Channels::GreyAlpha:
        return GREY_ALPHA;
    case Channels::Rgb:
        return RGB;
    case Channels::Rgba:
        return RGBA;
    case Channels::Grey:
    case Channels::Palette:
        break;
    }
    return GREY;
}

std::uint64_t RowBytes(std::uint64_t width, const SampleLayout& layout) {
    // Width 5 with 3 samples of 4 bits is 60 bits, rounded up to 8 bytes.
    return (width * static_cast<std::uint64_t>(layout.samples * layout.bits) + 7) / 8;
}

void UnpackSamples(const std::uint8_t* bytes, int bits, bool bigEndian, std::size_t count,
                   std::uint16_t* samples) {
    if (bits == 16) {
        // Big-endian bytes 12 34 give 0x1234.
        const std::size_t high = bigEndian ? 0 : 1;
        for (std::size_t i = 0; i < count; ++i) {
            samples[i] =
                static_cast<std::uint16_t>(bytes[2 * i + high] << 8 | bytes[2 * i + (1 - high)]);
        }
        return;
    }
    if (bits == 8) {
        std::copy(bytes, bytes + count, samples);
        return;
    }
    const auto width = static_cast<unsigned>(bits);
    // Depths 1, 2 and 4 divide 8, so no sample spans two bytes. With 2 bits, sample 5 starts at
    // bit 10: it is in byte 1, shifted right by 4 and masked with 3.
    const unsigned mask = (1u << width) - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t bit = i * width;
        samples[i] = static_cast<std::uint16_t>(bytes[bit / 8] >> (8 - width - bit % 8) & mask);
    }
}

To16Bits::To16Bits(int bits) : bits_(bits), table_(StretchTable<std::uint16_t>(bits, 65535)) {}

To8Bits::To8Bits(int bits) : bits_(bits), table_(StretchTable<std::uint8_t>(bits, 255)) {}

} // namespace imageio
