#include "host/wic_formats.h"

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

} // namespace

std::optional<SampleLayout> KnownLayout(const WICPixelFormatGUID& format) {
    for (const KnownFormat& known : KNOWN_FORMATS) {
        if (*known.format == format) {
            return known.layout;
        }
    }
    return std::nullopt;
}

} // namespace imageio
