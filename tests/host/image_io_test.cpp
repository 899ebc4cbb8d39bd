#include "host/host_error.h"
#include "host/image_io.h"
#include "host_test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace {

// The first pixel's samples and layout of a TIFF, read from the file's bytes
// without the imaging component, so that a wrong byte order cannot cancel out.
struct RawTiff {
    std::uint32_t width = 0, height = 0, compression = 0, samplesPerPixel = 0, bitsPerSample = 0;
    std::uint16_t firstPixel[4] = {};
};

RawTiff ParseTiff(const std::string& bytes) {
    RawTiff tiff;
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes.at(at)) |
                                          static_cast<unsigned char>(bytes.at(at + 1)) << 8);
    };
    const auto u32 = [&](std::size_t at) { return u16(at) | std::uint32_t{u16(at + 2)} << 16; };
    EXPECT_EQ(bytes.substr(0, 4), std::string("II*\0", 4)) << "a little-endian TIFF";
    std::map<std::uint16_t, std::uint32_t> values;
    const std::uint32_t directory = u32(4);
    const std::uint16_t entries = u16(directory);
    for (std::uint16_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + 12u * i;
        const std::uint16_t type = u16(entry + 2);
        const std::uint32_t count = u32(entry + 4);
        std::uint32_t value = type == 3 ? u16(entry + 8) : u32(entry + 8);
        if (count > (type == 3 ? 2u : 1u)) { // the value lies elsewhere: take its first element
            const std::uint32_t at = u32(entry + 8);
            value = type == 3 ? u16(at) : u32(at);
        }
        values[u16(entry)] = value;
    }
    tiff.width = values[256];
    tiff.height = values[257];
    tiff.bitsPerSample = values[258];
    tiff.compression = values[259];
    tiff.samplesPerPixel = values[277];
    const std::uint32_t strip = values[273];
    for (std::size_t c = 0; c < 4; ++c) {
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
    EXPECT_EQ(back.pixels, frame.pixels);
}

TEST(ImageFiles, TiffHoldsSixteenBitLittleEndianSamplesInRgbaOrder) {
    ScratchFolder folder;
    FrameImage frame = PatternFrame(3, 2);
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
    EXPECT_EQ(frame.pixels[0], (BMM_Color_64{0x8080, 0x8080, 0x8080, 0xFFFF}));
    EXPECT_EQ(frame.pixels[1], (BMM_Color_64{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
    const ByteImage bytes = ReadByteImage(folder.Path("grey.png"));
    EXPECT_EQ(bytes.bytes, grey.bytes);
}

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
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"out.tif"});
}

} // namespace
