#include "host/sample_layout.h"

#include <algorithm>

namespace imageio {

namespace {

struct KnownFormat {
    const GUID* format;
    SampleLayout layout;
};

// The imaging component's pixel formats that are read sample by sample: under
// Wine its converter widens none of them to 16-bit RGBA, and its 8-bit output
// would lose the 16-bit ones. Premultiplied formats keep their samples as
// stored, so that a premultiplied frame comes back as it was written.
constexpr KnownFormat KNOWN_FORMATS[] = {
    {&GUID_WICPixelFormatBlackWhite, {Channels::Grey, 1, 1, GREY}},
    {&GUID_WICPixelFormat2bppGray, {Channels::Grey, 2, 1, GREY}},
    {&GUID_WICPixelFormat4bppGray, {Channels::Grey, 4, 1, GREY}},
    {&GUID_WICPixelFormat8bppGray, {Channels::Grey, 8, 1, GREY}},
    {&GUID_WICPixelFormat16bppGray, {Channels::Grey, 16, 1, GREY}},
    {&GUID_WICPixelFormat1bppIndexed, {Channels::Palette, 1, 1, GREY}},
    {&GUID_WICPixelFormat2bppIndexed, {Channels::Palette, 2, 1, GREY}},
    {&GUID_WICPixelFormat4bppIndexed, {Channels::Palette, 4, 1, GREY}},
    {&GUID_WICPixelFormat8bppIndexed, {Channels::Palette, 8, 1, GREY}},
    {&GUID_WICPixelFormat24bppBGR, {Channels::Rgb, 8, 3, BGR}},
    {&GUID_WICPixelFormat24bppRGB, {Channels::Rgb, 8, 3, RGB}},
    {&GUID_WICPixelFormat32bppBGR, {Channels::Rgb, 8, 4, BGR}},
    {&GUID_WICPixelFormat32bppBGRA, {Channels::Rgba, 8, 4, BGRA}},
    {&GUID_WICPixelFormat32bppPBGRA, {Channels::Rgba, 8, 4, BGRA}},
    {&GUID_WICPixelFormat32bppRGBA, {Channels::Rgba, 8, 4, RGBA}},
    {&GUID_WICPixelFormat32bppPRGBA, {Channels::Rgba, 8, 4, RGBA}},
    {&GUID_WICPixelFormat48bppRGB, {Channels::Rgb, 16, 3, RGB}},
    {&GUID_WICPixelFormat48bppBGR, {Channels::Rgb, 16, 3, BGR}},
    {&GUID_WICPixelFormat64bppRGB, {Channels::Rgb, 16, 4, RGB}},
    {&GUID_WICPixelFormat64bppRGBA, {Channels::Rgba, 16, 4, RGBA}},
    {&GUID_WICPixelFormat64bppBGRA, {Channels::Rgba, 16, 4, BGRA}},
    {&GUID_WICPixelFormat64bppPRGBA, {Channels::Rgba, 16, 4, RGBA}},
    {&GUID_WICPixelFormat64bppPBGRA, {Channels::Rgba, 16, 4, BGRA}},
};

// The values of a low depth (1 to 8 bits) stretched so that the largest becomes
// `top`, as PNG prescribes: value × top / largest. Looked up rather than divided,
// since a division per sample costs as much as decoding the sample.
template <typename T> std::array<T, 256> StretchTable(int bits, unsigned top) {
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

std::optional<SampleLayout> KnownLayout(const WICPixelFormatGUID& format) {
    for (const KnownFormat& known : KNOWN_FORMATS) {
        if (*known.format == format) {
            return known.layout;
        }
    }
    return std::nullopt;
}

std::uint64_t RowBytes(std::uint64_t width, const SampleLayout& layout) {
    return (width * static_cast<std::uint64_t>(layout.samples * layout.bits) + 7) / 8;
}

void UnpackSamples(const BYTE* bytes, int bits, bool bigEndian, std::size_t count,
                   std::uint16_t* samples) {
    if (bits == 16) {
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
    const unsigned mask = (1u << width) - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t bit = i * width;
        samples[i] = static_cast<std::uint16_t>(bytes[bit / 8] >> (8 - width - bit % 8) & mask);
    }
}

To16Bits::To16Bits(int bits) : bits_(bits), table_(StretchTable<std::uint16_t>(bits, 65535)) {}

To8Bits::To8Bits(int bits) : bits_(bits), table_(StretchTable<std::uint8_t>(bits, 255)) {}

} // namespace imageio
