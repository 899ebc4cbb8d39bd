/*
 * Tests the host's image reading and writing. Frames from WriteFrameImage are checked by round
 * trip and, for TIFF, by parsing the file's header directly. WriteRawPng and WriteRawTiff produce
 * files in many layouts from RawImage descriptions adjusted by small helpers. These are read back
 * through ReadFrameImage as 16-bit RGBA or ReadByteImage as one byte a pixel, then compared with
 * hand-worked values. Unsuitable or damaged files must raise HostError with EXIT_BAD_INPUT and a
 * message naming the file and the fault, and each test writes only into its own ScratchFolder.
 */
#include "host/host_error.h"
#include "host/image_io.h"
#include "host_test_files.h"
#include "raw_image_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The first pixel's samples and layout of a TIFF, read from the file's bytes
// without the imaging component, so that a wrong byte order cannot cancel out.
struct RawTiff {
    // A tag the file lacks leaves its field at zero, since the map yields 0 for a missing key.
    std::uint32_t width = 0, height = 0, compression = 0, samplesPerPixel = 0, bitsPerSample = 0;
    // The first four 16-bit words at the start of the first strip: R, G, B and A of pixel 0 when
    // samples are 16-bit and uncompressed.
    std::uint16_t firstPixel[4] = {};
};

// Handles only little-endian files. It checks the II*\0 header, follows the offset at byte 4 to
// the first directory, and maps each 12-byte entry's tag to one value. bytes.at throws on any
// offset past the end.
RawTiff ParseTiff(const std::string& bytes) {
    RawTiff tiff;
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes.at(at)) |
                                          static_cast<unsigned char>(bytes.at(at + 1)) << 8);
    };
    // Two little-endian halves: bytes 01 02 03 04 give 0x04030201.
    const auto u32 = [&](std::size_t at) { return u16(at) | std::uint32_t{u16(at + 2)} << 16; };
    EXPECT_EQ(bytes.substr(0, 4), std::string("II*\0", 4)) << "a little-endian TIFF";
    std::map<std::uint16_t, std::uint32_t> values;
    const std::uint32_t directory = u32(4);
    const std::uint16_t entries = u16(directory);
    for (std::uint16_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + 12u * i;
        const std::uint16_t type = u16(entry + 2);
        const std::uint32_t count = u32(entry + 4);
        // Type 3 is SHORT and any other type is read as a LONG. The 4-byte value field holds the
        // value itself for up to two SHORTs or one LONG.
        std::uint32_t value = type == 3 ? u16(entry + 8) : u32(entry + 8);
        if (count > (type == 3 ? 2u : 1u)) { // the value lies elsewhere: take its first element
            const std::uint32_t at = u32(entry + 8);
            value = type == 3 ? u16(at) : u32(at);
        }
        // A tag that repeats keeps its last value.
        values[u16(entry)] = value;
    }
    // Standard TIFF tags: 256 width, 257 length, 258 bits per sample (its first element when there
    // are several), 259 compression and 277 samples per pixel.
    tiff.width = values[256];
    tiff.height = values[257];
    tiff.bitsPerSample = values[258];
    tiff.compression = values[259];
    tiff.samplesPerPixel = values[277];
    // Tag 273 holds strip offsets; with several strips, the entry loop has already taken the
    // first.
    const std::uint32_t strip = values[273];
    for (std::size_t c = 0; c < 4; ++c) {
        // Reading raw little-endian words is valid only because the test asserts compression 1
        // before using these.
        tiff.firstPixel[c] = u16(strip + 2 * c);
    }
    return tiff;
}

TEST(ImageFiles, TiffRoundTripIsExact) {
    ScratchFolder folder;
    const FrameImage frame = PatternFrame(7, 5);
    WriteFrameImage(folder.Path("frame.tif"), frame);
    const FrameImage back = ReadFrameImage(folder.Path("frame.tif"));
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 5);
    // Exact equality of every 16-bit channel requires TIFF to keep full precision with no rounding
    // to 8 bits.
    EXPECT_EQ(back.pixels, frame.pixels);
}

TEST(ImageFiles, TiffHoldsSixteenBitLittleEndianSamplesInRgbaOrder) {
    ScratchFolder folder;
    FrameImage frame = PatternFrame(3, 2);
    // Pixel 0 gets four different words so the order of channels and of bytes within each sample
    // can be seen in the file.
    frame.pixels[0] = BMM_Color_64{0x1234, 0x5678, 0x9ABC, 0xDEF0};
    WriteFrameImage(folder.Path("frame.tiff"), frame);

    const RawTiff tiff = ParseTiff(ReadText(folder.Path("frame.tiff")));
    EXPECT_EQ(tiff.width, 3u);
    EXPECT_EQ(tiff.height, 2u);
    EXPECT_EQ(tiff.samplesPerPixel, 4u);
    EXPECT_EQ(tiff.bitsPerSample, 16u);
    ASSERT_EQ(tiff.compression, 1u) << "uncompressed, so the samples can be read directly";
    EXPECT_EQ(tiff.firstPixel[0], 0x1234);
    EXPECT_EQ(tiff.firstPixel[1], 0x5678);
    EXPECT_EQ(tiff.firstPixel[2], 0x9ABC);
    EXPECT_EQ(tiff.firstPixel[3], 0xDEF0);
}

TEST(ImageFiles, PngHoldsTheHighByteOfEachChannelInRgbaOrder) {
    ScratchFolder folder;
    FrameImage frame = PatternFrame(4, 3);
    // PNG keeps 8 bits a channel, so each channel returns as its high byte times 257. 0x12FF →
    // 0x1212, 0x5600 → 0x5656, 0x9A80 → 0x9A9A and 0xDE01 → 0xDEDE: the low byte is dropped, not
    // rounded, whatever it holds.
    frame.pixels[5] = BMM_Color_64{0x12FF, 0x5600, 0x9A80, 0xDE01};
    WriteFrameImage(folder.Path("view.png"), frame);
    const FrameImage back = ReadFrameImage(folder.Path("view.png"));
    ASSERT_EQ(back.pixels.size(), frame.pixels.size());
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        const auto high = [](std::uint16_t value) {
            return static_cast<std::uint16_t>((value >> 8) * 257);
        };
        const BMM_Color_64& p = frame.pixels[i];
        EXPECT_EQ(back.pixels[i], (BMM_Color_64{high(p.r), high(p.g), high(p.b), high(p.a)})) << i;
    }
}

TEST(ImageFiles, EightBitGreyIsScaledBy257WithFullAlpha) {
    ScratchFolder folder;
    ByteImage grey = FilledBytes(3, 2, 0x80);
    grey.bytes[1] = 0xFF;
    WriteGreyPng(folder.Path("grey.png"), grey);

    const FrameImage frame = ReadFrameImage(folder.Path("grey.png"));
    // 0x80 × 257 = 0x8080 in each colour, with alpha at 0xFFFF because the file has none; read as
    // bytes, the file returns exactly what was written.
    EXPECT_EQ(frame.pixels[0], (BMM_Color_64{0x8080, 0x8080, 0x8080, 0xFFFF}));
    EXPECT_EQ(frame.pixels[1], (BMM_Color_64{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
    const ByteImage bytes = ReadByteImage(folder.Path("grey.png"));
    EXPECT_EQ(bytes.bytes, grey.bytes);
}

// Returns the HostError's code, or EXIT_OK if nothing is thrown. Any other exception propagates
// and fails the test. The lambdas below capture nothing, so they convert to this function pointer.
ExitCode CodeOf(void (*action)(const ScratchFolder&), const ScratchFolder& folder) {
    try {
        action(folder);
    } catch (const HostError& error) {
        return error.Code();
    }
    return EXIT_OK;
}

TEST(ImageFiles, UnsuitableFilesAreInputErrors) {
    ScratchFolder folder;
    WriteFrameImage(folder.Path("colour.tif"), PatternFrame(2, 2));
    WriteText(folder.Path("text.png"), "not an image");

    // A colour TIFF is refused as a mask; text named .png, a missing file and a write into an
    // absent folder all report bad input too.
    EXPECT_EQ(CodeOf([](const ScratchFolder& f) { ReadByteImage(f.Path("colour.tif")); }, folder),
              EXIT_BAD_INPUT);
    EXPECT_EQ(CodeOf([](const ScratchFolder& f) { ReadFrameImage(f.Path("text.png")); }, folder),
              EXIT_BAD_INPUT);
    EXPECT_EQ(CodeOf([](const ScratchFolder& f) { ReadFrameImage(f.Path("none.png")); }, folder),
              EXIT_BAD_INPUT);
    EXPECT_EQ(CodeOf(
                  [](const ScratchFolder& f) {
                      WriteFrameImage(f.Path("no-such-folder\\out.tif"), PatternFrame(2, 2));
                  },
                  folder),
              EXIT_BAD_INPUT);
}

TEST(ImageFiles, AnExistingFileIsReplacedWholeAndNothingIsLeftBeside) {
    ScratchFolder folder;
    WriteText(folder.Path("out.tif"), "old");
    WriteFrameImage(folder.Path("out.tif"), PatternFrame(5, 4));
    EXPECT_EQ(ReadFrameImage(folder.Path("out.tif")).pixels, PatternFrame(5, 4).pixels);
    // The folder holds only out.tif, so the write left no temporary or backup file beside it.
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"out.tif"});
}

// --- Layouts as other tools write them ---

enum class Container { Png, Tiff };

// Some layouts, such as white-is-zero, big-endian, compressed or 16-bit palette, are tried only as
// TIFF.
const std::vector<Container> PNG_AND_TIFF = {Container::Png, Container::Tiff};
const std::vector<Container> TIFF_ONLY = {Container::Tiff};

const char* NameOf(Container container) {
    return container == Container::Png ? "PNG" : "TIFF";
}

std::string WriteRaw(const ScratchFolder& folder, const std::string& name, Container container,
                     const RawImage& image) {
    // Each call with the same name overwrites the previous case's file, so one folder serves a
    // whole table of cases.
    const std::string path = folder.Path(name + (container == Container::Png ? ".png" : ".tif"));
    if (container == Container::Png) {
        WriteRawPng(path, image);
    } else {
        WriteRawTiff(path, image);
    }
    return path;
}

// Three pixels by two, so that rows of 1, 2 and 4-bit samples end inside a byte.
RawImage ThreeByTwo(RawLayout layout, int bits, std::vector<std::uint16_t> samples,
                    std::vector<std::array<std::uint8_t, 3>> palette = {}) {
    // samples holds one value per channel per pixel, row-major: 6 for grey or palette, 12 for
    // grey+alpha, 18 for RGB, 24 for RGBA or CMYK.
    return RawImage{layout, bits, 3, 2, std::move(samples), std::move(palette)};
}

// This helper and the ones below take the image by value and return it with one TIFF option set,
// so they nest, as in BigEndian(Compressed(...)).
RawImage WhiteIsZero(RawImage image) {
    image.tiffWhiteIsZero = true;
    return image;
}

RawImage BigEndian(RawImage image) {
    image.tiffBigEndian = true;
    return image;
}

RawImage CompressionTag(RawImage image, std::uint16_t compression) {
    image.tiffCompression = compression;
    return image;
}

// TIFF compression tag values; Deflate appears only in cases that must be refused.
constexpr std::uint16_t LZW = 5;
constexpr std::uint16_t PACKBITS = 32773;
constexpr std::uint16_t DEFLATE = 8;

// Predictor follows TIFF: 1 none, 2 horizontal differencing, 3 floating point, used here only to
// be refused.
RawImage Compressed(RawImage image, std::uint16_t compression, std::uint16_t predictor = 1,
                    int rowsPerStrip = 0) {
    image.tiffCompression = compression;
    image.tiffPredictor = predictor;
    image.tiffRowsPerStrip = rowsPerStrip;
    return image;
}

// A TIFF whose one strip holds `strip` as it is, for damaged data.
RawImage WithStrip(RawImage image, std::uint16_t compression, std::vector<std::uint8_t> strip) {
    image.tiffCompression = compression;
    image.tiffStrip = std::move(strip);
    return image;
}

// Entry i: (i's low byte, i's high byte, 255 − i's low byte), distinct in every channel.
std::vector<std::array<std::uint8_t, 3>> Ramp(std::size_t entries) {
    std::vector<std::array<std::uint8_t, 3>> palette;
    for (std::size_t i = 0; i < entries; ++i) {
        // Entry 0x1234 is (0x34, 0x12, 0xCB), so Ramp(65536) gives every 16-bit index its own
        // colour.
        palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                           static_cast<std::uint8_t>(255 - (i & 255))});
    }
    return palette;
}

BMM_Color_64 Grey(std::uint16_t value) {
    // Full alpha, for layouts with no alpha channel.
    return BMM_Color_64{value, value, value, 65535};
}

BMM_Color_64 Opaque(std::uint16_t r, std::uint16_t g, std::uint16_t b) {
    return BMM_Color_64{r, g, b, 65535};
}

// An 8-bit colour as the frame holds it: each channel times 257.
BMM_Color_64 Rgb8(int r, int g, int b, int a = 255) {
    // 0x80 becomes 0x8080 and 255 becomes 0xFFFF; alpha defaults to opaque.
    const auto wide = [](int value) { return static_cast<std::uint16_t>(value * 257); };
    return BMM_Color_64{wide(r), wide(g), wide(b), wide(a)};
}

// One layout: the image written, the containers it is tried in, and the six pixels expected back,
// row-major.
struct FrameCase {
    const char* name;
    RawImage image;
    std::vector<Container> containers;
    std::vector<BMM_Color_64> pixels;
};

// Every case is written, read as a frame and compared pixel by pixel. The shared 16-bit lists
// recur as plain, big-endian, LZW, LZW with predictor, one row a strip and PackBits, so every
// encoding must decode to the same pixels.
TEST(ImageFiles, FramesOfEveryLayoutReadAsExactSixteenBitRgba) {
    // Grey+alpha samples pair grey then alpha for each pixel, so 0x1234, 0xFFFF is an opaque
    // 0x1234 grey.
    const std::vector<std::uint16_t> greyAlpha16 = {0x1234, 0xFFFF, 0x8001, 0,      0xFFFF, 0x4000,
                                                    1,      2,      0x3456, 0x789A, 0xABCD, 0xEF01};
    const std::vector<BMM_Color_64> greyAlpha16Pixels = {
        {0x1234, 0x1234, 0x1234, 0xFFFF}, {0x8001, 0x8001, 0x8001, 0},
        {0xFFFF, 0xFFFF, 0xFFFF, 0x4000}, {1, 1, 1, 2},
        {0x3456, 0x3456, 0x3456, 0x789A}, {0xABCD, 0xABCD, 0xABCD, 0xEF01}};
    // Four samples a pixel in R, G, B, A order; 16 bits survive both containers, so the pixels
    // come back unchanged.
    const std::vector<std::uint16_t> rgba16 = {0x1234, 0x5678, 0x9ABC, 0xDEF0, 0,      0,
                                               0,      0,      0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                               1,      2,      3,      4,      0x8000, 0x4000,
                                               0x2000, 0x1000, 0xFEDC, 0xBA98, 0x7654, 0x3210};
    const std::vector<BMM_Color_64> rgba16Pixels = {
        {0x1234, 0x5678, 0x9ABC, 0xDEF0}, {0, 0, 0, 0},
        {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, {1, 2, 3, 4},
        {0x8000, 0x4000, 0x2000, 0x1000}, {0xFEDC, 0xBA98, 0x7654, 0x3210}};

    // Low depths stretch to full range: 2-bit v becomes v × 0x5555 (1 → 0x5555) and 4-bit v
    // becomes v × 0x1111 (14 → 0xEEEE). White-is-zero inverts first, so 0x80 → 0x7F → 0x7F7F.
    // Palette entries are 8-bit and arrive times 257. CMYK subtracts ink from white: C=255 alone
    // gives (0, 255, 255), and K=255 gives black whatever the other inks.
    const FrameCase cases[] = {
        {"1-bit grey",
         ThreeByTwo(RawLayout::Grey, 1, {0, 1, 1, 1, 0, 1}),
         PNG_AND_TIFF,
         {Grey(0), Grey(0xFFFF), Grey(0xFFFF), Grey(0xFFFF), Grey(0), Grey(0xFFFF)}},
        {"2-bit grey",
         ThreeByTwo(RawLayout::Grey, 2, {0, 1, 2, 3, 2, 1}),
         PNG_AND_TIFF,
         {Grey(0), Grey(0x5555), Grey(0xAAAA), Grey(0xFFFF), Grey(0xAAAA), Grey(0x5555)}},
        {"4-bit grey",
         ThreeByTwo(RawLayout::Grey, 4, {0, 5, 15, 10, 1, 14}),
         PNG_AND_TIFF,
         {Grey(0), Grey(0x5555), Grey(0xFFFF), Grey(0xAAAA), Grey(0x1111), Grey(0xEEEE)}},
        {"8-bit grey",
         ThreeByTwo(RawLayout::Grey, 8, {0, 1, 0x80, 0xFE, 0xFF, 0x12}),
         PNG_AND_TIFF,
         {Grey(0), Grey(0x0101), Grey(0x8080), Grey(0xFEFE), Grey(0xFFFF), Grey(0x1212)}},
        {"16-bit grey",
         ThreeByTwo(RawLayout::Grey, 16, {0, 1, 0x1234, 0x8000, 0xFFFE, 0xFFFF}),
         PNG_AND_TIFF,
         {Grey(0), Grey(1), Grey(0x1234), Grey(0x8000), Grey(0xFFFE), Grey(0xFFFF)}},
        {"8-bit grey, white is zero",
         WhiteIsZero(ThreeByTwo(RawLayout::Grey, 8, {0, 1, 0x80, 0xFE, 0xFF, 0x12})),
         TIFF_ONLY,
         {Grey(0xFFFF), Grey(0xFEFE), Grey(0x7F7F), Grey(0x0101), Grey(0), Grey(0xEDED)}},
        {"2-bit grey, white is zero",
         WhiteIsZero(ThreeByTwo(RawLayout::Grey, 2, {0, 1, 2, 3, 2, 1})),
         TIFF_ONLY,
         {Grey(0xFFFF), Grey(0xAAAA), Grey(0x5555), Grey(0), Grey(0x5555), Grey(0xAAAA)}},
        {"8-bit grey+alpha",
         ThreeByTwo(RawLayout::GreyAlpha, 8,
                    {0x12, 0xFF, 0x80, 0, 0xFF, 0x40, 0x01, 0x02, 0x34, 0x56, 0x78, 0x9A}),
         PNG_AND_TIFF,
         {Rgb8(0x12, 0x12, 0x12, 0xFF), Rgb8(0x80, 0x80, 0x80, 0), Rgb8(0xFF, 0xFF, 0xFF, 0x40),
          Rgb8(1, 1, 1, 2), Rgb8(0x34, 0x34, 0x34, 0x56), Rgb8(0x78, 0x78, 0x78, 0x9A)}},
        {"16-bit grey+alpha", ThreeByTwo(RawLayout::GreyAlpha, 16, greyAlpha16), PNG_AND_TIFF,
         greyAlpha16Pixels},
        {"16-bit grey+alpha, big-endian",
         BigEndian(ThreeByTwo(RawLayout::GreyAlpha, 16, greyAlpha16)), TIFF_ONLY,
         greyAlpha16Pixels},
        {"16-bit grey+alpha, LZW",
         Compressed(ThreeByTwo(RawLayout::GreyAlpha, 16, greyAlpha16), LZW), TIFF_ONLY,
         greyAlpha16Pixels},
        {"16-bit grey+alpha, LZW, predictor",
         Compressed(ThreeByTwo(RawLayout::GreyAlpha, 16, greyAlpha16), LZW, 2), TIFF_ONLY,
         greyAlpha16Pixels},
        {"16-bit grey+alpha, big-endian, LZW, predictor",
         BigEndian(Compressed(ThreeByTwo(RawLayout::GreyAlpha, 16, greyAlpha16), LZW, 2)),
         TIFF_ONLY, greyAlpha16Pixels},
        {"16-bit grey+alpha, LZW, predictor, a strip a row",
         Compressed(ThreeByTwo(RawLayout::GreyAlpha, 16, greyAlpha16), LZW, 2, 1), TIFF_ONLY,
         greyAlpha16Pixels},
        {"16-bit grey+alpha, PackBits",
         Compressed(ThreeByTwo(RawLayout::GreyAlpha, 16, greyAlpha16), PACKBITS), TIFF_ONLY,
         greyAlpha16Pixels},
        {"2-bit grey, LZW",
         Compressed(ThreeByTwo(RawLayout::Grey, 2, {0, 1, 2, 3, 2, 1}), LZW),
         TIFF_ONLY,
         {Grey(0), Grey(0x5555), Grey(0xAAAA), Grey(0xFFFF), Grey(0xAAAA), Grey(0x5555)}},
        {"2-bit grey, PackBits, white is zero, a strip a row",
         WhiteIsZero(
             Compressed(ThreeByTwo(RawLayout::Grey, 2, {0, 1, 2, 3, 2, 1}), PACKBITS, 1, 1)),
         TIFF_ONLY,
         {Grey(0xFFFF), Grey(0xAAAA), Grey(0x5555), Grey(0), Grey(0x5555), Grey(0xAAAA)}},
        {"8-bit RGB",
         ThreeByTwo(RawLayout::Rgb, 8,
                    {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x01, 0, 0, 0, 0xFF, 0xFF,
                     0xFF, 0x01, 0x80, 0xFE}),
         PNG_AND_TIFF,
         {Rgb8(0x12, 0x34, 0x56), Rgb8(0x78, 0x9A, 0xBC), Rgb8(0xDE, 0xF0, 0x01), Rgb8(0, 0, 0),
          Rgb8(0xFF, 0xFF, 0xFF), Rgb8(0x01, 0x80, 0xFE)}},
        {"16-bit RGB",
         ThreeByTwo(RawLayout::Rgb, 16,
                    {0x1234, 0x5678, 0x9ABC, 0xDEF0, 0x0001, 0xFFFF, 0, 0, 0, 0xFFFF, 0xFFFE,
                     0x8000, 0x0102, 0x0304, 0x0506, 0xA0B0, 0xC0D0, 0xE0F0}),
         PNG_AND_TIFF,
         {Opaque(0x1234, 0x5678, 0x9ABC), Opaque(0xDEF0, 0x0001, 0xFFFF), Opaque(0, 0, 0),
          Opaque(0xFFFF, 0xFFFE, 0x8000), Opaque(0x0102, 0x0304, 0x0506),
          Opaque(0xA0B0, 0xC0D0, 0xE0F0)}},
        {"8-bit RGBA",
         ThreeByTwo(RawLayout::Rgba, 8,
                    {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0,    0,    0,    0,
                     0xFF, 0xFF, 0xFF, 0xFF, 1,    2,    3,    4,    0x80, 0x40, 0x20, 0x10}),
         PNG_AND_TIFF,
         {Rgb8(0x12, 0x34, 0x56, 0x78), Rgb8(0x9A, 0xBC, 0xDE, 0xF0), Rgb8(0, 0, 0, 0),
          Rgb8(0xFF, 0xFF, 0xFF, 0xFF), Rgb8(1, 2, 3, 4), Rgb8(0x80, 0x40, 0x20, 0x10)}},
        {"16-bit RGBA", ThreeByTwo(RawLayout::Rgba, 16, rgba16), PNG_AND_TIFF, rgba16Pixels},
        {"16-bit RGBA, big-endian", BigEndian(ThreeByTwo(RawLayout::Rgba, 16, rgba16)), TIFF_ONLY,
         rgba16Pixels},
        {"1-bit palette",
         ThreeByTwo(RawLayout::Palette, 1, {0, 1, 1, 1, 0, 0}, {{10, 20, 30}, {200, 150, 100}}),
         PNG_AND_TIFF,
         {Rgb8(10, 20, 30), Rgb8(200, 150, 100), Rgb8(200, 150, 100), Rgb8(200, 150, 100),
          Rgb8(10, 20, 30), Rgb8(10, 20, 30)}},
        {"2-bit palette",
         ThreeByTwo(RawLayout::Palette, 2, {0, 1, 2, 3, 2, 1}, Ramp(4)),
         PNG_AND_TIFF,
         {Rgb8(0, 0, 255), Rgb8(1, 0, 254), Rgb8(2, 0, 253), Rgb8(3, 0, 252), Rgb8(2, 0, 253),
          Rgb8(1, 0, 254)}},
        {"4-bit palette",
         ThreeByTwo(RawLayout::Palette, 4, {0, 5, 15, 10, 1, 14}, Ramp(16)),
         PNG_AND_TIFF,
         {Rgb8(0, 0, 255), Rgb8(5, 0, 250), Rgb8(15, 0, 240), Rgb8(10, 0, 245), Rgb8(1, 0, 254),
          Rgb8(14, 0, 241)}},
        {"8-bit palette",
         ThreeByTwo(RawLayout::Palette, 8, {0, 200, 255, 128, 1, 254}, Ramp(256)),
         PNG_AND_TIFF,
         {Rgb8(0, 0, 255), Rgb8(200, 0, 55), Rgb8(255, 0, 0), Rgb8(128, 0, 127), Rgb8(1, 0, 254),
          Rgb8(254, 0, 1)}},
        {"16-bit palette",
         ThreeByTwo(RawLayout::Palette, 16, {0, 0x1234, 0xFFFF, 0x0100, 1, 0xFEDC}, Ramp(65536)),
         TIFF_ONLY,
         {Rgb8(0, 0, 255), Rgb8(0x34, 0x12, 0xCB), Rgb8(0xFF, 0xFF, 0), Rgb8(0, 1, 255),
          Rgb8(1, 0, 254), Rgb8(0xDC, 0xFE, 0x23)}},
        {"16-bit palette, LZW, predictor",
         Compressed(ThreeByTwo(RawLayout::Palette, 16, {0, 0x1234, 0xFFFF, 0x0100, 1, 0xFEDC},
                               Ramp(65536)),
                    LZW, 2),
         TIFF_ONLY,
         {Rgb8(0, 0, 255), Rgb8(0x34, 0x12, 0xCB), Rgb8(0xFF, 0xFF, 0), Rgb8(0, 1, 255),
          Rgb8(1, 0, 254), Rgb8(0xDC, 0xFE, 0x23)}},
        // No layout of PNG's: it comes through the imaging component's 8-bit converter.
        {"8-bit CMYK",
         ThreeByTwo(RawLayout::Cmyk, 8, {0, 0, 0,   0, 255, 0, 0, 0,   0,   255, 0,   0,
                                         0, 0, 255, 0, 0,   0, 0, 255, 255, 255, 255, 255}),
         TIFF_ONLY,
         {Rgb8(255, 255, 255), Rgb8(0, 255, 255), Rgb8(255, 0, 255), Rgb8(255, 255, 0),
          Rgb8(0, 0, 0), Rgb8(0, 0, 0)}},
    };

    // SCOPED_TRACE names the case and container in any failure, since all cases share one file
    // name.
    ScratchFolder folder;
    for (const FrameCase& c : cases) {
        for (const Container container : c.containers) {
            SCOPED_TRACE(std::string(c.name) + " " + NameOf(container));
            const FrameImage frame = ReadFrameImage(WriteRaw(folder, "frame", container, c.image));
            EXPECT_EQ(frame.width, 3);
            EXPECT_EQ(frame.height, 2);
            EXPECT_EQ(frame.pixels, c.pixels);
        }
    }
}

// Expected bytes are one a pixel, row-major.
struct MaskCase {
    const char* name;
    RawImage image;
    std::vector<Container> containers;
    std::vector<std::uint8_t> bytes;
};

// Single-channel content reads as bytes. Low depths stretch to 0–255 (2-bit 1 → 85, 4-bit 1 → 17)
// and 16-bit values divide by 257. Alpha is ignored. Palettes whose entries are all grey, and RGB
// or RGBA with equal channels, give that grey.
TEST(ImageFiles, MasksOfOneChannelsWorthReadAsBytes) {
    const MaskCase cases[] = {
        {"1-bit grey",
         ThreeByTwo(RawLayout::Grey, 1, {0, 1, 1, 1, 0, 1}),
         PNG_AND_TIFF,
         {0, 255, 255, 255, 0, 255}},
        {"2-bit grey",
         ThreeByTwo(RawLayout::Grey, 2, {0, 1, 2, 3, 2, 1}),
         PNG_AND_TIFF,
         {0, 85, 170, 255, 170, 85}},
        {"4-bit grey",
         ThreeByTwo(RawLayout::Grey, 4, {0, 5, 15, 10, 1, 14}),
         PNG_AND_TIFF,
         {0, 85, 255, 170, 17, 238}},
        {"8-bit grey",
         ThreeByTwo(RawLayout::Grey, 8, {0, 1, 0x80, 0xFE, 0xFF, 0x12}),
         PNG_AND_TIFF,
         {0, 1, 0x80, 0xFE, 0xFF, 0x12}},
        {"16-bit grey, bytes times 257",
         ThreeByTwo(RawLayout::Grey, 16, {0, 0x0101, 0x8080, 0xFEFE, 0xFFFF, 0x1212}),
         PNG_AND_TIFF,
         {0, 1, 0x80, 0xFE, 0xFF, 0x12}},
        {"8-bit grey+alpha, alpha ignored",
         ThreeByTwo(RawLayout::GreyAlpha, 8,
                    {0x12, 0xFF, 0x80, 0, 0xFF, 0x40, 1, 2, 0, 0xFF, 0x78, 0x9A}),
         PNG_AND_TIFF,
         {0x12, 0x80, 0xFF, 1, 0, 0x78}},
        {"16-bit grey+alpha, alpha ignored",
         ThreeByTwo(
             RawLayout::GreyAlpha, 16,
             {0x1212, 0xFFFF, 0x8080, 0, 0xFFFF, 0x4000, 0x0101, 2, 0, 0xFFFF, 0x7878, 0x9A9A}),
         PNG_AND_TIFF,
         {0x12, 0x80, 0xFF, 1, 0, 0x78}},
        {"16-bit grey+alpha, LZW, predictor, alpha ignored",
         Compressed(ThreeByTwo(RawLayout::GreyAlpha, 16,
                               {0x1212, 0xFFFF, 0x8080, 0, 0xFFFF, 0x4000, 0x0101, 2, 0, 0xFFFF,
                                0x7878, 0x9A9A}),
                    LZW, 2),
         TIFF_ONLY,
         {0x12, 0x80, 0xFF, 1, 0, 0x78}},
        {"2-bit grey, PackBits",
         Compressed(ThreeByTwo(RawLayout::Grey, 2, {0, 1, 2, 3, 2, 1}), PACKBITS),
         TIFF_ONLY,
         {0, 85, 170, 255, 170, 85}},
        {"8-bit palette of greys",
         ThreeByTwo(RawLayout::Palette, 8, {2, 1, 0, 3, 3, 1},
                    {{0, 0, 0}, {40, 40, 40}, {255, 255, 255}, {128, 128, 128}}),
         PNG_AND_TIFF,
         {255, 40, 0, 128, 128, 40}},
        {"1-bit palette, white first",
         ThreeByTwo(RawLayout::Palette, 1, {0, 1, 1, 1, 0, 0}, {{255, 255, 255}, {0, 0, 0}}),
         PNG_AND_TIFF,
         {255, 0, 0, 0, 255, 255}},
        {"8-bit RGB, equal channels",
         ThreeByTwo(RawLayout::Rgb, 8,
                    {0, 0, 0, 1, 1, 1, 0x80, 0x80, 0x80, 0xFE, 0xFE, 0xFE, 0xFF, 0xFF, 0xFF, 0x12,
                     0x12, 0x12}),
         PNG_AND_TIFF,
         {0, 1, 0x80, 0xFE, 0xFF, 0x12}},
        {"16-bit RGB, equal channels",
         ThreeByTwo(RawLayout::Rgb, 16,
                    {0, 0, 0, 0x0101, 0x0101, 0x0101, 0x8080, 0x8080, 0x8080, 0xFEFE, 0xFEFE,
                     0xFEFE, 0xFFFF, 0xFFFF, 0xFFFF, 0x1212, 0x1212, 0x1212}),
         PNG_AND_TIFF,
         {0, 1, 0x80, 0xFE, 0xFF, 0x12}},
        {"8-bit RGBA, equal channels, alpha ignored",
         ThreeByTwo(RawLayout::Rgba, 8,
                    {0,    0,    0,    0xFF, 1,    1,    1,    0,    0x80, 0x80, 0x80, 0x10,
                     0xFE, 0xFE, 0xFE, 0x20, 0xFF, 0xFF, 0xFF, 0x30, 0x12, 0x12, 0x12, 0x40}),
         PNG_AND_TIFF,
         {0, 1, 0x80, 0xFE, 0xFF, 0x12}},
    };

    ScratchFolder folder;
    for (const MaskCase& c : cases) {
        for (const Container container : c.containers) {
            SCOPED_TRACE(std::string(c.name) + " " + NameOf(container));
            const ByteImage mask =
                ReadByteImage(WriteRaw(folder, "mask", container, c.image), 3, 2);
            EXPECT_EQ(mask.width, 3);
            EXPECT_EQ(mask.height, 2);
            EXPECT_EQ(mask.bytes, c.bytes);
        }
    }
}

// Strips long enough for LZW to widen its codes to 12 bits and clear its
// table, and for PackBits to mix repeats with literals, the last strip short.
TEST(ImageFiles, LongCompressedStripsReadBackExactly) {
    // 200 × 30 grey+alpha, two samples a pixel: rows 0–4 repeat one value, rows 5–9 ramp, the rest
    // are noise, so strips hold runs, smooth data and random data.
    RawImage image{RawLayout::GreyAlpha, 16, 200, 30, {}, {}};
    std::uint32_t noise = 12345;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < 2 * image.width; ++x) {
            // A linear congruential step from a fixed seed, so the data is the same on every run;
            // its upper 16 bits become a sample.
            noise = noise * 1664525u + 1013904223u;
            const auto sample = y < 5    ? std::uint16_t{0x4141}
                                : y < 10 ? static_cast<std::uint16_t>(x * 300 + y)
                                         : static_cast<std::uint16_t>(noise >> 16);
            image.samples.push_back(sample);
        }
    }
    std::vector<BMM_Color_64> pixels;
    // Each grey, alpha pair becomes grey in R, G and B with that alpha.
    for (std::size_t i = 0; i < image.samples.size(); i += 2) {
        const std::uint16_t grey = image.samples[i];
        pixels.push_back(BMM_Color_64{grey, grey, grey, image.samples[i + 1]});
    }
    // Seven rows a strip splits 30 rows into four strips of 7 and a last strip of 2.
    const struct {
        const char* name;
        RawImage image;
    } cases[] = {
        {"LZW", Compressed(image, LZW, 1, 7)},
        {"LZW, predictor", Compressed(image, LZW, 2, 7)},
        {"LZW, predictor, big-endian", BigEndian(Compressed(image, LZW, 2, 7))},
        {"PackBits", Compressed(image, PACKBITS, 1, 7)},
    };
    ScratchFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameImage frame = ReadFrameImage(WriteRaw(folder, "long", Container::Tiff, c.image));
        EXPECT_EQ(frame.width, 200);
        EXPECT_EQ(frame.height, 30);
        EXPECT_EQ(frame.pixels, pixels);
    }
}

TEST(ImageFiles, SixteenBitMaskSamplesRoundToTheNearestByte) {
    struct Rounding {
        std::uint16_t sample;
        std::uint8_t byte;
    };
    // Each sample maps to round(sample / 257). 128 → 0.498 → 0, 129 → 0.502 → 1, 385 → 1.498 → 1,
    // 386 → 1.502 → 2, 65406 → 254.498 → 254 and 65407 → 254.502 → 255.
    const Rounding cases[] = {
        {0, 0},   {128, 0},     {129, 1},     {256, 1},     {257, 1},     {385, 1},
        {386, 2}, {32767, 127}, {32768, 128}, {65406, 254}, {65407, 255}, {65535, 255},
    };
    // One row holds every case, read through both containers.
    RawImage image{RawLayout::Grey, 16, static_cast<int>(std::size(cases)), 1, {}, {}};
    std::vector<std::uint8_t> expected;
    for (const Rounding& c : cases) {
        image.samples.push_back(c.sample);
        expected.push_back(c.byte);
    }
    ScratchFolder folder;
    for (const Container container : PNG_AND_TIFF) {
        SCOPED_TRACE(NameOf(container));
        EXPECT_EQ(ReadByteImage(WriteRaw(folder, "edges", container, image)).bytes, expected);
    }
}

TEST(ImageFiles, EverySixteenBitMaskSampleBecomesItsValueOver257Rounded) {
    // All 65536 values fill a 256 × 256 image. value / 257 is never exactly a half because 257 is
    // odd, so lround's tie rule never matters.
    RawImage image{RawLayout::Grey, 16, 256, 256, {}, {}};
    for (std::uint32_t value = 0; value < 65536; ++value) {
        image.samples.push_back(static_cast<std::uint16_t>(value));
    }
    ScratchFolder folder;
    const ByteImage mask = ReadByteImage(WriteRaw(folder, "all", Container::Png, image));
    ASSERT_EQ(mask.bytes.size(), 65536u);
    for (std::size_t value = 0; value < mask.bytes.size(); ++value) {
        ASSERT_EQ(mask.bytes[value], std::lround(static_cast<double>(value) / 257.0)) << value;
    }
}

enum class ReadAs { Frame, Mask };

// message holds PATH where the written file's path goes.
struct RefusalCase {
    const char* name;
    ReadAs readAs;
    Container container;
    RawImage image;
    std::string message; // PATH stands for the file's path
};

// The message of the input error that reading throws; "" for none.
std::string InputErrorOf(ReadAs readAs, const std::string& path) {
    // A HostError with any other code returns "exit N", so a wrong code shows in the comparison;
    // other exceptions propagate.
    try {
        if (readAs == ReadAs::Frame) {
            ReadFrameImage(path);
        } else {
            ReadByteImage(path);
        }
    } catch (const HostError& error) {
        return error.Code() == EXIT_BAD_INPUT ? error.what()
                                              : "exit " + std::to_string(error.Code());
    }
    return "";
}

TEST(ImageFiles, RefusalsSayWhatTheFileIs) {
    // Masks are refused for any colour content, even an unused palette entry or one sample higher
    // by one. Compressions and predictors the reader lacks, and broken LZW or PackBits strips, are
    // refused with the layout or the fault named.
    const RefusalCase cases[] = {
        {"a palette with one coloured entry, unused", ReadAs::Mask, Container::Png,
         ThreeByTwo(RawLayout::Palette, 8, {0, 1, 0, 1, 0, 1},
                    {{0, 0, 0}, {255, 255, 255}, {10, 20, 10}}),
         "'PATH' is a palette image with coloured entries, not a mask"},
        {"16-bit RGB, the last pixel's blue one higher", ReadAs::Mask, Container::Png,
         ThreeByTwo(RawLayout::Rgb, 16, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8}),
         "'PATH' is 16-bit RGB with unequal channels, not a mask"},
        {"8-bit RGBA, unequal", ReadAs::Mask, Container::Tiff,
         ThreeByTwo(RawLayout::Rgba, 8,
                    {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}),
         "'PATH' is 8-bit RGBA with unequal channels, not a mask"},
        {"CMYK", ReadAs::Mask, Container::Tiff,
         ThreeByTwo(RawLayout::Cmyk, 8, std::vector<std::uint16_t>(24, 0)),
         "'PATH' is a 32bpp CMYK TIFF, not a mask"},
        {"16-bit grey+alpha, Deflate", ReadAs::Frame, Container::Tiff,
         CompressionTag(ThreeByTwo(RawLayout::GreyAlpha, 16, std::vector<std::uint16_t>(12, 0)),
                        DEFLATE),
         "'PATH' is a 16-bit grey+alpha TIFF with Deflate compression, which cannot be read"},
        {"16-bit grey+alpha, LZW, floating-point predictor", ReadAs::Frame, Container::Tiff,
         Compressed(ThreeByTwo(RawLayout::GreyAlpha, 16, std::vector<std::uint16_t>(12, 0)), LZW,
                    3),
         "'PATH' is a 16-bit grey+alpha TIFF with a floating-point predictor, which cannot be "
         "read"},
        {"2-bit grey, LZW, predictor", ReadAs::Mask, Container::Tiff,
         Compressed(ThreeByTwo(RawLayout::Grey, 2, std::vector<std::uint16_t>(6, 0)), LZW, 2),
         "'PATH' is a 2-bit grey TIFF with a predictor for 2-bit samples, which cannot be read"},
        // Clear, then 300 before the table holds it.
        {"16-bit grey+alpha, LZW, a code out of range", ReadAs::Frame, Container::Tiff,
         WithStrip(ThreeByTwo(RawLayout::GreyAlpha, 16, std::vector<std::uint16_t>(12, 0)), LZW,
                   {0x80, 0x4B, 0x00}),
         "'PATH' has damaged LZW data: a code out of range"},
        // Clear, 'A', end: one byte of the strip's 24.
        {"16-bit grey+alpha, LZW, ending early", ReadAs::Frame, Container::Tiff,
         WithStrip(ThreeByTwo(RawLayout::GreyAlpha, 16, std::vector<std::uint16_t>(12, 0)), LZW,
                   {0x80, 0x10, 0x60, 0x20}),
         "'PATH' has damaged LZW data: fewer pixels than its size needs"},
        {"2-bit grey, PackBits, literal cut short", ReadAs::Mask, Container::Tiff,
         WithStrip(ThreeByTwo(RawLayout::Grey, 2, std::vector<std::uint16_t>(6, 0)), PACKBITS,
                   {0x05, 1, 2}),
         "'PATH' has damaged PackBits data: a run of bytes cut short"},
        {"2-bit grey, PackBits, one row of two", ReadAs::Mask, Container::Tiff,
         WithStrip(ThreeByTwo(RawLayout::Grey, 2, std::vector<std::uint16_t>(6, 0)), PACKBITS,
                   {0x00, 0}),
         "'PATH' has damaged PackBits data: fewer pixels than its size needs"},
        {"2-bit grey, Deflate", ReadAs::Mask, Container::Tiff,
         CompressionTag(ThreeByTwo(RawLayout::Grey, 2, std::vector<std::uint16_t>(6, 0)), DEFLATE),
         "'PATH' is a 2-bit grey TIFF with Deflate compression, which cannot be read"},
    };

    // Every case overwrites refused.png or refused.tif in one shared folder.
    ScratchFolder folder;
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteRaw(folder, "refused", c.container, c.image);
        std::string expected = c.message;
        // Only the first PATH is replaced, and each message holds one.
        expected.replace(expected.find("PATH"), 4, path);
        EXPECT_EQ(InputErrorOf(c.readAs, path), expected);
    }
}

TEST(ImageFiles, AFileThatIsNoImageCannotBeRead) {
    ScratchFolder folder;
    // Text in either container gives the same generic message for both kinds of read, unlike the
    // layout-specific refusals above.
    for (const char* name : {"text.png", "text.tif"}) {
        WriteText(folder.Path(name), "not an image");
        for (const ReadAs readAs : {ReadAs::Frame, ReadAs::Mask}) {
            EXPECT_EQ(InputErrorOf(readAs, folder.Path(name)),
                      "cannot read image '" + folder.Path(name) + "'");
        }
    }
}

// Damaged TIFFs read through glowhost's own path (the imaging component
// first, by hand when it refuses): refused with what is wrong, never trusted.
TEST(ImageFiles, DamagedTiffsAreRefusedAsFramesAndAsMasks) {
    // Each damaged case starts from a valid file and overrides tags through tiffTagChanges, which
    // maps a tag number to its new values.
    const RawImage greyAlpha16 =
        ThreeByTwo(RawLayout::GreyAlpha, 16, std::vector<std::uint16_t>(12, 0x1234));
    const auto changed = [](RawImage image,
                            std::map<std::uint16_t, std::vector<std::uint32_t>> tags) {
        image.tiffTagChanges = std::move(tags);
        return image;
    };
    // TIFF tag numbers: 256 width, 257 length, 258 bits per sample, 277 samples per pixel, 278
    // rows per strip; 273, used below, holds the strip offsets.
    constexpr std::uint16_t WIDTH = 256, HEIGHT = 257, BITS = 258, SAMPLES = 277, ROWS = 278;
    const RefusalCase cases[] = {
        {"no samples a pixel", ReadAs::Frame, Container::Tiff,
         changed(greyAlpha16, {{SAMPLES, {0}}}), "'PATH' is a damaged TIFF: no samples a pixel"},
        {"no samples a pixel, LZW with a predictor", ReadAs::Frame, Container::Tiff,
         changed(Compressed(greyAlpha16, LZW, 2), {{SAMPLES, {0}}, {BITS, {16}}}),
         "'PATH' is a damaged TIFF: no samples a pixel"},
        {"a strip past the end", ReadAs::Frame, Container::Tiff,
         changed(greyAlpha16, {{273, {5000}}}),
         "'PATH' is a damaged TIFF: strip 0 lies beyond the end of the file"},
        // The imaging component opens this one: its header alone would have
        // the frame allocated, 3.2 GB.
        {"8-bit RGB of a few bytes claiming 20000 x 20000 pixels", ReadAs::Frame, Container::Tiff,
         changed(ThreeByTwo(RawLayout::Rgb, 8, std::vector<std::uint16_t>(18, 7)),
                 {{WIDTH, {20000}}, {HEIGHT, {20000}}, {ROWS, {20000}}}),
         "'PATH' claims 20000 x 20000 pixels, more than its SIZE bytes can hold"},
    };
    ScratchFolder folder;
    for (const RefusalCase& c : cases) {
        // Every case is tried as a frame and as a mask, so both reading paths must refuse it with
        // the same message; the file is rewritten for each try.
        for (const ReadAs readAs : {ReadAs::Frame, ReadAs::Mask}) {
            SCOPED_TRACE(std::string(c.name) + (readAs == ReadAs::Frame ? ", frame" : ", mask"));
            const std::string path = WriteRaw(folder, "damaged", c.container, c.image);
            std::string expected = c.message;
            expected.replace(expected.find("PATH"), 4, path);
            // SIZE becomes the file's byte count, known only once it is written.
            if (const std::size_t size = expected.find("SIZE"); size != std::string::npos) {
                expected.replace(size, 4, std::to_string(ReadText(path).size()));
            }
            EXPECT_EQ(InputErrorOf(readAs, path), expected);
        }
    }
}

// The LZW strip of 138 bytes that claims 23000 x 23000 16-bit grey+alpha
// pixels is refused for what its data holds, without decoding 4 GB first.
TEST(ImageFiles, ATinyLzwFileClaimingAHugeFrameIsRefused) {
    // A valid LZW file for 3 × 2 pixels keeps its short strip while width, height and rows per
    // strip are all raised to 23000. The strip therefore decodes to far fewer pixels than the
    // header claims.
    RawImage bomb =
        Compressed(ThreeByTwo(RawLayout::GreyAlpha, 16, std::vector<std::uint16_t>(12, 0)), LZW);
    bomb.tiffTagChanges = {{256, {23000}}, {257, {23000}}, {278, {23000}}};
    ScratchFolder folder;
    const std::string path = WriteRaw(folder, "bomb", Container::Tiff, bomb);
    EXPECT_EQ(InputErrorOf(ReadAs::Frame, path),
              "'" + path + "' has damaged LZW data: fewer pixels than its size needs");
}

} // namespace
