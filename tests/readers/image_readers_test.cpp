// The platform-free image readers on TIFFs held in memory: damaged
// directories and strips refused with what is wrong, files whose strips cannot
// hold what they claim refused before their pixels are allocated, and every
// layout read exactly.

#include "host/byte_source.h"
#include "host/host_error.h"
#include "host/image_rows.h"
#include "host/tiff_codecs.h"
#include "host/tiff_directory.h"
#include "host/tiff_strips.h"
#include "host/unpacked_bounds.h"

#include "raw_image_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using imageio::ImageSource;
using imageio::MemoryBytes;
using imageio::OpenTiffStrips;

// Only a name for messages: every file here is read from memory, and each expected message quotes
// this path.
constexpr const char* PATH = "shot/frame.tif";

using imageio::TIFF_BITS_PER_SAMPLE;
using imageio::TIFF_COLOUR_MAP;
using imageio::TIFF_HEIGHT;
using imageio::TIFF_LZW;
using imageio::TIFF_PACKBITS;
using imageio::TIFF_PHOTOMETRIC;
using imageio::TIFF_ROWS_PER_STRIP;
using imageio::TIFF_SAMPLES_PER_PIXEL;
using imageio::TIFF_STRIP_BYTE_COUNTS;
using imageio::TIFF_STRIP_OFFSETS;
using imageio::TIFF_WIDTH;

// Opening can already throw HostError before any row is read, as the bomb test shows.
std::unique_ptr<ImageSource> Open(const std::vector<std::uint8_t>& file) {
    return OpenTiffStrips(std::make_unique<MemoryBytes>(file), PATH);
}

// Selects which reader InputErrorOf drives: the frame reader, or the mask reader, which also takes
// the path.
enum class ReadAs { Frame, Mask };

// The message of the input error that opening and reading every row throws;
// "" for none.
std::string InputErrorOf(const std::vector<std::uint8_t>& file, ReadAs readAs) {
    // Only HostError is caught; any other exception reaches the test framework as a failure.
    try {
        const std::unique_ptr<ImageSource> source = Open(file);
        if (readAs == ReadAs::Frame) {
            imageio::ReadFramePixels(*source);
        } else {
            imageio::ReadMaskPixels(*source, PATH);
        }
    } catch (const HostError& error) {
        // Other exit codes come back as "exit N", so they can never equal an expected input
        // message.
        return error.Code() == EXIT_BAD_INPUT ? error.what()
                                              : "exit " + std::to_string(error.Code());
    }
    return "";
}

// Seven pixels by five of `samples` samples a pixel, all different.
RawImage SevenByFive(RawLayout layout, int bits, std::uint16_t compression = 1,
                     std::uint16_t predictor = 1) {
    RawImage image{layout, bits, 7, 5, {}, {}};
    const std::size_t count = 35 * static_cast<std::size_t>(SamplesPerPixel(layout));
    // The largest value a sample of `bits` can hold: 1 for 1 bit, 255 for 8, 65535 for 16. The
    // mask below keeps every sample within it.
    const unsigned largest = (1u << bits) - 1;
    for (std::size_t i = 0; i < count; ++i) {
        image.samples.push_back(static_cast<std::uint16_t>((i * 2654435761u >> 7) & largest));
    }
    if (layout == RawLayout::Palette) {
        for (unsigned i = 0; i <= largest; ++i) {
            // Palette entry i is a grey spread evenly up to 255. With 4 bits, largest is 15, so
            // entry 1 is 17 and entry 15 is 255.
            const auto level = static_cast<std::uint8_t>(i * 255 / largest);
            image.palette.push_back({level, level, level});
        }
    }
    image.tiffCompression = compression;
    image.tiffPredictor = predictor;
    return image;
}

// Replaces any earlier tag changes with `tags`, leaving the rest of the image as given.
RawImage Changed(RawImage image, std::map<std::uint16_t, std::vector<std::uint32_t>> tags) {
    image.tiffTagChanges = std::move(tags);
    return image;
}

RawImage InStrips(RawImage image, int rowsPerStrip) {
    image.tiffRowsPerStrip = rowsPerStrip;
    return image;
}

struct DamageCase {
    const char* name;
    RawImage image;
    std::string damage; // after "'PATH' ", the same as frame and as mask
};

TEST(ImageReaders, DamagedDirectoriesAreRefusedSayingWhatIsWrong) {
    const RawImage greyAlpha = SevenByFive(RawLayout::GreyAlpha, 16);
    // Predictor 2 with LZW means differencing must be undone, which with 0 samples a pixel faces
    // rows of no bytes.
    const RawImage greyAlphaLzwPredictor = SevenByFive(RawLayout::GreyAlpha, 16, TIFF_LZW, 2);
    const RawImage rgb = SevenByFive(RawLayout::Rgb, 8);
    const RawImage rgbLzw = SevenByFive(RawLayout::Rgb, 8, TIFF_LZW);
    const RawImage palette = SevenByFive(RawLayout::Palette, 8);
    const std::string damaged = "is a damaged TIFF: ";
    // Strip counts follow rows per strip over the 5 rows: one row a strip makes 5 strips, two rows
    // make 3, the whole image makes 1. An offset near the top of 32 bits, whose end overflows once
    // the strip's bytes are added, must still be refused as beyond the file. A missing photometric
    // tag is reported as 65535.
    const DamageCase cases[] = {
        {"no samples a pixel", Changed(greyAlpha, {{TIFF_SAMPLES_PER_PIXEL, {0}}}),
         damaged + "no samples a pixel"},
        {"no samples a pixel, one depth",
         Changed(greyAlpha, {{TIFF_SAMPLES_PER_PIXEL, {0}}, {TIFF_BITS_PER_SAMPLE, {16}}}),
         damaged + "no samples a pixel"},
        {"no samples a pixel, LZW with a predictor: rows of no bytes",
         Changed(greyAlphaLzwPredictor,
                 {{TIFF_SAMPLES_PER_PIXEL, {0}}, {TIFF_BITS_PER_SAMPLE, {16}}}),
         damaged + "no samples a pixel"},
        {"two depths for three samples", Changed(rgb, {{TIFF_BITS_PER_SAMPLE, {8, 8}}}),
         damaged + "2 sample depths for 3 samples a pixel"},
        {"four depths for three samples", Changed(rgb, {{TIFF_BITS_PER_SAMPLE, {8, 8, 8, 8}}}),
         damaged + "4 sample depths for 3 samples a pixel"},
        {"no width", Changed(rgb, {{TIFF_WIDTH, {0}}}), damaged + "0 x 5 pixels"},
        {"no rows a strip", Changed(rgb, {{TIFF_ROWS_PER_STRIP, {0}}}),
         damaged + "no rows a strip"},
        {"too few strip offsets", Changed(InStrips(rgb, 1), {{TIFF_STRIP_OFFSETS, {8, 29}}}),
         damaged + "2 strip offsets for 5 strips"},
        {"no strip offsets", Changed(rgb, {{TIFF_STRIP_OFFSETS, {}}}),
         damaged + "0 strip offsets for 1 strips"},
        {"too few strip byte counts, LZW",
         Changed(InStrips(rgbLzw, 2), {{TIFF_STRIP_BYTE_COUNTS, {9}}}),
         damaged + "1 strip byte counts for 3 strips"},
        {"a strip past the end", Changed(rgb, {{TIFF_STRIP_OFFSETS, {100000}}}),
         damaged + "strip 0 lies beyond the end of the file"},
        {"a strip whose end wraps around", Changed(rgb, {{TIFF_STRIP_OFFSETS, {0xFFFFFFF0}}}),
         damaged + "strip 0 lies beyond the end of the file"},
        {"an LZW strip running past the end",
         Changed(InStrips(rgbLzw, 2), {{TIFF_STRIP_BYTE_COUNTS, {20, 20, 4000}}}),
         damaged + "strip 2 lies beyond the end of the file"},
        {"a colour map too short",
         Changed(palette, {{TIFF_COLOUR_MAP, std::vector<std::uint32_t>(48)}}),
         damaged + "a colour map of 48 values for 8-bit indices"},
        {"no colour map", Changed(palette, {{TIFF_COLOUR_MAP, {}}}),
         damaged + "a colour map of 0 values for 8-bit indices"},
        {"no photometric", Changed(rgb, {{TIFF_PHOTOMETRIC, {}}}),
         "is an 8-bit photometric 65535 TIFF, which cannot be read"},
        {"RGB of two samples",
         Changed(rgb, {{TIFF_PHOTOMETRIC, {2}},
                       {TIFF_SAMPLES_PER_PIXEL, {2}},
                       {TIFF_BITS_PER_SAMPLE, {8, 8}}}),
         "is an 8-bit 2-sample RGB TIFF, which cannot be read"},
        {"grey of three samples", Changed(rgb, {{TIFF_PHOTOMETRIC, {1}}}),
         "is an 8-bit 3-sample grey TIFF, which cannot be read"},
        {"a transparency mask", Changed(rgb, {{TIFF_PHOTOMETRIC, {4}}}),
         "is an 8-bit photometric 4 TIFF, which cannot be read"},
        {"wider than the widest", Changed(rgb, {{TIFF_WIDTH, {65536}}}),
         "is larger than 65535 pixels on a side"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> file = RawTiffBytes(c.image);
        const std::string expected = std::string("'") + PATH + "' " + c.damage;
        // The frame and mask readers must refuse with the same message, so both paths check the
        // directory alike.
        EXPECT_EQ(InputErrorOf(file, ReadAs::Frame), expected);
        EXPECT_EQ(InputErrorOf(file, ReadAs::Mask), expected);
    }
}

// `file`, a little-endian TIFF, with the word at `at` set to `value`.
std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> file, std::size_t at,
                                  std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        // The word is written little-endian, lowest byte first; at() throws if the word would pass
        // the end.
        file.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return file;
}

// Where the value (or the offset of the values) of `tag` lies in a
// little-endian TIFF.
std::size_t EntryValueAt(const std::vector<std::uint8_t>& file, std::uint16_t tag) {
    const auto number = [&](std::size_t at, int size) {
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            value |= std::uint32_t{file.at(at + static_cast<std::size_t>(i))} << (8 * i);
        }
        return value;
    };
    // The header word at byte 4 is the first directory's offset. The directory starts with a
    // 2-byte entry count followed by 12-byte entries of tag, type and count, with the value or its
    // offset at +8.
    const std::uint32_t directory = number(4, 4);
    for (std::uint32_t i = 0; i < number(directory, 2); ++i) {
        const std::size_t entry = directory + 2 + 12 * std::size_t{i};
        if (number(entry, 2) == tag) {
            return entry + 8;
        }
    }
    // Asking for a tag the file lacks is a mistake in the test itself, not a reading result.
    throw std::logic_error("no such tag");
}

TEST(ImageReaders, DirectoriesBeyondTheEndOfTheFileAreRefused) {
    const std::vector<std::uint8_t> rgb = RawTiffBytes(SevenByFive(RawLayout::Rgb, 8));
    const std::string damaged = std::string("'") + PATH + "' is a damaged TIFF: ";
    // An offset far past the end gives "lies beyond". One 20 bytes before the end gives "runs
    // beyond", since the count can be read but the entries cannot fit.
    EXPECT_EQ(InputErrorOf(Patched(rgb, 4, 0xFFFFFF00), ReadAs::Frame),
              damaged + "its directory lies beyond the end of the file");
    EXPECT_EQ(
        InputErrorOf(Patched(rgb, 4, static_cast<std::uint32_t>(rgb.size() - 20)), ReadAs::Mask),
        damaged + "its directory runs beyond the end of the file");
    // Three sample depths of two bytes each lie elsewhere than in their entry.
    EXPECT_EQ(InputErrorOf(Patched(rgb, EntryValueAt(rgb, TIFF_BITS_PER_SAMPLE), 0xFFFFFFF0),
                           ReadAs::Frame),
              damaged + "the values of a tag lie beyond the end of the file");
    // These eight bytes carry the little-endian marker but a header the readers do not accept. The
    // generic message replaces the damaged-TIFF wording.
    const std::vector<std::uint8_t> notATiff = {'I', 'I', 43, 0, 8, 0, 0, 0};
    EXPECT_EQ(InputErrorOf(notATiff, ReadAs::Frame),
              std::string("cannot read image '") + PATH + "'");
}

// A directory that gives one long tag again and again: the copies after the
// first are passed over without their values being read, so that such a
// file costs no more than the tag once. Here the copies' values lie beyond
// the end of the file, which reading them would find.
TEST(ImageReaders, ATagGivenAgainIsPassedOverUnread) {
    std::vector<std::uint8_t> file = RawTiffBytes(SevenByFive(RawLayout::Rgb, 8));
    const auto number = [&](std::size_t at, int size) {
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            value |= std::uint32_t{file.at(at + static_cast<std::size_t>(i))} << (8 * i);
        }
        return value;
    };
    const auto put = [](std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    };
    // A second directory is built at the end of the file: the original entries, then COPIES extra
    // strip offset entries, then a zero next-directory offset. The header is then repointed to it.
    const std::uint32_t directory = number(4, 4);
    const std::uint32_t entries = number(directory, 2);
    constexpr std::uint32_t COPIES = 4000;
    std::vector<std::uint8_t> again;
    // The entry count is a 2-byte field, so the original entries plus 4000 copies must stay below
    // 65536.
    put(again, entries + COPIES, 2);
    again.insert(again.end(), file.begin() + directory + 2,
                 file.begin() + directory + 2 + 12 * std::ptrdiff_t{entries});
    for (std::uint32_t k = 0; k < COPIES; ++k) {
        put(again, TIFF_STRIP_OFFSETS, 2);
        put(again, 4, 2);          // LONG
        // 196608 LONG values take 786432 bytes, far more than the 4-byte field holds, so a reader
        // would fetch them from the offset that follows.
        put(again, 196608, 4);     // values
        put(again, 0xFFFFFF00, 4); // far beyond the end of the file
    }
    put(again, 0, 4); // no further directory
    const auto newDirectory = static_cast<std::uint32_t>(file.size());
    file.insert(file.end(), again.begin(), again.end());
    file = Patched(file, 4, newDirectory);

    // Success, with no error from opening or reading every row, shows the original strip offsets
    // were used and every copy was skipped.
    EXPECT_EQ(InputErrorOf(file, ReadAs::Frame), "");
}

// A TIFF of a few hundred bytes whose one strip of `compression` claims a frame
// of 23000 x 23000 16-bit grey+alpha pixels, 4 GB once allocated.
std::vector<std::uint8_t> Bomb(std::uint16_t compression) {
    RawImage small = SevenByFive(RawLayout::GreyAlpha, 16, compression);
    // Only the claimed size changes while the file stays a few hundred bytes. 23000 x 23000 is
    // 529,000,000 pixels, which at 8 bytes each is about 4.2 GB.
    small.tiffTagChanges = {
        {TIFF_WIDTH, {23000}}, {TIFF_HEIGHT, {23000}}, {TIFF_ROWS_PER_STRIP, {23000}}};
    return RawTiffBytes(small);
}

TEST(ImageReaders, FilesWhoseStripsCannotHoldTheirSizeAreRefusedWhenOpened) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* why;
    };
    const Case cases[] = {
        {"LZW", Bomb(TIFF_LZW), "has damaged LZW data: fewer pixels than its size needs"},
        {"PackBits", Bomb(TIFF_PACKBITS),
         "has damaged PackBits data: fewer pixels than its size needs"},
        {"uncompressed", Bomb(1), "is a damaged TIFF: strip 0 lies beyond the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file stays small, so only the size it claims can be what is refused.
        ASSERT_LT(c.file.size(), 1000u);
        // Refused by opening alone, before any row, and so any frame, is asked for.
        try {
            // The returned source is discarded; reaching the next line means opening did not
            // notice the claim.
            Open(c.file);
            ADD_FAILURE() << "opened";
        } catch (const HostError& error) {
            EXPECT_EQ(error.Code(), EXIT_BAD_INPUT);
            EXPECT_EQ(error.what(), std::string("'") + PATH + "' " + c.why);
        }
    }
}

// Strips that expand as far as their compression lets them are not taken for
// bombs: the bounds hold for real data.
TEST(ImageReaders, StripsThatExpandAsFarAsTheirCodecAllowsAreRead) {
    for (const std::uint16_t compression : {TIFF_LZW, TIFF_PACKBITS}) {
        SCOPED_TRACE(compression);
        // 4000 x 300 = 1,200,000 black 8-bit grey samples, compressed with each codec in turn.
        RawImage black{RawLayout::Grey, 8, 4000, 300, std::vector<std::uint16_t>(1200000, 0), {}};
        black.tiffCompression = compression;
        const std::vector<std::uint8_t> file = RawTiffBytes(black);
        // Below 40000 bytes means at least 30 pixels for each file byte, a ratio the codec bounds
        // must still accept.
        EXPECT_LT(file.size(), 40000u) << "well compressed";
        const FrameImage frame = imageio::ReadFramePixels(*Open(file));
        EXPECT_EQ(frame.pixels, std::vector<BMM_Color_64>(1200000, BMM_Color_64{0, 0, 0, 65535}));
    }
    // The k-th code since a clear names at most k bytes: 1 + 2 + ... + 8 from 9 codes.
    EXPECT_GE(imageio::MaxLzwBytes(9), 8u * 9 / 2);
    // Two PackBits bytes, a run header and one repeated byte, expand to at most 128 bytes.
    EXPECT_EQ(imageio::MaxPackBitsBytes(2), 128u);
}

// A sample of `bits` widened to 16 bits as the frame holds it.
std::uint16_t Widened(std::uint16_t value, int bits) {
    // Scales to the full 16-bit range: an 8-bit 128 becomes 128 * 65535 / 255 = 32896, and a 1-bit
    // 1 becomes 65535.
    return bits == 16 ? value : static_cast<std::uint16_t>(value * 65535u / ((1u << bits) - 1));
}

struct LayoutCase {
    RawLayout layout;
    int bits;
};

TEST(ImageReaders, EveryLayoutReadsExactlyFromEveryCompressionAndByteOrder) {
    const LayoutCase layouts[] = {
        {RawLayout::Grey, 1},       {RawLayout::Grey, 2},    {RawLayout::Grey, 4},
        {RawLayout::Grey, 8},       {RawLayout::Grey, 16},   {RawLayout::GreyAlpha, 8},
        {RawLayout::GreyAlpha, 16}, {RawLayout::Rgb, 8},     {RawLayout::Rgb, 16},
        {RawLayout::Rgba, 8},       {RawLayout::Rgba, 16},   {RawLayout::Palette, 1},
        {RawLayout::Palette, 4},    {RawLayout::Palette, 8},
    };
    for (const LayoutCase& layout : layouts) {
        for (const std::uint16_t compression :
             {std::uint16_t{1}, std::uint16_t{TIFF_LZW}, std::uint16_t{TIFF_PACKBITS}}) {
            for (const bool bigEndian : {false, true}) {
                // Predictor 2 is tested only with LZW and only on samples of 8 bits or more.
                const bool differenced = compression == TIFF_LZW && layout.bits >= 8;
                RawImage image =
                    SevenByFive(layout.layout, layout.bits, compression, differenced ? 2 : 1);
                image.tiffBigEndian = bigEndian;
                // Two rows a strip over five rows makes three strips, the last holding one row, so
                // reading crosses strip boundaries.
                image.tiffRowsPerStrip = 2;
                SCOPED_TRACE(std::to_string(layout.bits) + "-bit layout " +
                             std::to_string(static_cast<int>(layout.layout)) + ", compression " +
                             std::to_string(compression) + (bigEndian ? ", big-endian" : ""));
                const std::vector<std::uint8_t> file = RawTiffBytes(image);
                const FrameImage frame = imageio::ReadFramePixels(*Open(file));
                ASSERT_EQ(frame.pixels.size(), 35u);
                const auto perPixel = static_cast<std::size_t>(SamplesPerPixel(layout.layout));
                for (std::size_t i = 0; i < 35; ++i) {
                    // s points at pixel i's samples in the order they were written.
                    const std::uint16_t* s = image.samples.data() + i * perPixel;
                    BMM_Color_64 expected{};
                    switch (layout.layout) {
                    case RawLayout::Grey:
                    case RawLayout::Palette:
                        expected = {Widened(s[0], layout.bits), Widened(s[0], layout.bits),
                                    Widened(s[0], layout.bits), 65535};
                        break;
                    case RawLayout::GreyAlpha:
                        expected = {Widened(s[0], layout.bits), Widened(s[0], layout.bits),
                                    Widened(s[0], layout.bits), Widened(s[1], layout.bits)};
                        break;
                    case RawLayout::Rgb:
                        expected = {Widened(s[0], layout.bits), Widened(s[1], layout.bits),
                                    Widened(s[2], layout.bits), 65535};
                        break;
                    default:
                        expected = {Widened(s[0], layout.bits), Widened(s[1], layout.bits),
                                    Widened(s[2], layout.bits), Widened(s[3], layout.bits)};
                    }
                    if (layout.layout == RawLayout::Palette) {
                        // Palette entries are 8-bit, widened by 257 so that 255 * 257 = 65535.
                        // This replaces the grey value computed from the index above.
                        const auto level =
                            static_cast<std::uint16_t>(image.palette[s[0]][0] * 257u);
                        expected = {level, level, level, 65535};
                    }
                    ASSERT_EQ(frame.pixels[i], expected) << "pixel " << i;
                }
                if (layout.layout == RawLayout::Grey || layout.layout == RawLayout::Palette) {
                    const ByteImage mask = imageio::ReadMaskPixels(*Open(file), PATH);
                    for (std::size_t i = 0; i < 35; ++i) {
                        // The mask holds the red channel rounded back to 8 bits: r = 32896 gives
                        // (32896 + 128) / 257 = 128.
                        ASSERT_EQ(mask.bytes[i],
                                  static_cast<std::uint8_t>((frame.pixels[i].r + 128u) / 257u));
                    }
                }
            }
        }
    }
}

// Rows of no bytes give the predictor nothing to undo, and no row to step by.
TEST(ImageReaders, DifferencingRowsOfNoBytesLeavesTheStripAlone) {
    std::vector<std::uint8_t> strip = {1, 2, 3, 4};
    // All four bytes must be left as they were, with the call returning normally.
    imageio::UndoHorizontalDifferencing(strip, 0, 0, 16, false);
    EXPECT_EQ(strip, (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

} // namespace
