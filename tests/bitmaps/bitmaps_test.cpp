// Reads the dialog bitmaps the build drew and checks what the dialogs rely on:
// sizes and depths, masks that fit their images, curve pictures that follow
// EvalCurve, three distinct button faces and a banner that shows the name.

#include "core/eval_curve.h"
#include "core/glow_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

struct Rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;

    friend bool operator==(const Rgb&, const Rgb&) = default;
    friend bool operator<(const Rgb& a, const Rgb& b) {
        return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b);
    }
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
// Button-face grey: where the images show it, the image list is transparent.
constexpr Rgb kFace{192, 192, 192};

int Luminance(Rgb c) {
    return (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
}

bool IsGrey(Rgb c) {
    return c.r == c.g && c.g == c.b;
}

// A decoded BMP: its stored depth and palette size, and every pixel's colour.
struct Bmp {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::uint32_t paletteSize = 0;
    std::vector<Rgb> pixels; // top row first

    Rgb At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

std::uint32_t ReadU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    if (at + 4 > bytes.size()) {
        throw std::runtime_error("BMP truncated");
    }
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

std::uint16_t ReadU16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(ReadU32(bytes, at) & 0xFFFFu);
}

// An uncompressed, bottom-up BMP of 4 or 8 bits per pixel with a
// BITMAPINFOHEADER, the only kind the build writes; anything else throws.
Bmp ReadBmp(const std::string& name) {
    const std::string path = std::string(FLAREVANE_BITMAP_DIR) + "/" + name;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot open " + path);
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    if (ReadU16(bytes, 0) != 0x4D42 || ReadU32(bytes, 2) != bytes.size() ||
        ReadU32(bytes, 14) != 40 || ReadU16(bytes, 26) != 1 || ReadU32(bytes, 30) != 0) {
        throw std::runtime_error(name + ": not an uncompressed BMP of the expected form");
    }
    Bmp bmp;
    bmp.width = static_cast<int>(ReadU32(bytes, 18));
    bmp.height = static_cast<int>(ReadU32(bytes, 22));
    bmp.bitsPerPixel = ReadU16(bytes, 28);
    const std::uint32_t colours = ReadU32(bytes, 46);
    bmp.paletteSize = colours != 0 ? colours : 1u << bmp.bitsPerPixel;
    if (bmp.width <= 0 || bmp.height <= 0 || (bmp.bitsPerPixel != 4 && bmp.bitsPerPixel != 8)) {
        throw std::runtime_error(name + ": unexpected size or depth");
    }

    std::vector<Rgb> palette;
    for (std::uint32_t i = 0; i < bmp.paletteSize; ++i) {
        const std::uint32_t quad = ReadU32(bytes, 54 + 4 * std::size_t{i});
        palette.push_back(Rgb{static_cast<std::uint8_t>(quad >> 16),
                              static_cast<std::uint8_t>(quad >> 8),
                              static_cast<std::uint8_t>(quad)});
    }
    const std::size_t offset = ReadU32(bytes, 10);
    const std::size_t stride =
        (static_cast<std::size_t>(bmp.width) * static_cast<std::size_t>(bmp.bitsPerPixel) + 31) /
        32 * 4;
    if (offset + stride * static_cast<std::size_t>(bmp.height) != bytes.size()) {
        throw std::runtime_error(name + ": pixel data of the wrong length");
    }
    for (int y = 0; y < bmp.height; ++y) {
        const std::size_t row = offset + stride * static_cast<std::size_t>(bmp.height - 1 - y);
        for (int x = 0; x < bmp.width; ++x) {
            const auto ux = static_cast<std::size_t>(x);
            const unsigned index = bmp.bitsPerPixel == 8 ? bytes[row + ux]
                                   : x % 2 == 0          ? bytes[row + ux / 2] >> 4u
                                                         : bytes[row + ux / 2] & 0xFu;
            bmp.pixels.push_back(palette.at(index));
        }
    }
    return bmp;
}

// ---------------------------------------------------------------------------

struct FileCase {
    const char* name;
    int width;
    int height;
    int bitsPerPixel;
};

void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.name;
}

class BitmapFiles : public testing::TestWithParam<FileCase> {};

TEST_P(BitmapFiles, HaveTheirSizeAndDepth) {
    const FileCase& c = GetParam();
    const Bmp bmp = ReadBmp(c.name);
    EXPECT_EQ(bmp.width, c.width);
    EXPECT_EQ(bmp.height, c.height);
    EXPECT_EQ(bmp.bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(bmp.paletteSize, 1u << c.bitsPerPixel);
}

INSTANTIATE_TEST_SUITE_P(Generated, BitmapFiles,
                         testing::Values(FileCase{"banner.bmp", 298, 49, 8},
                                         FileCase{"curve_button.bmp", 144, 13, 4},
                                         FileCase{"curve_button_mask.bmp", 144, 13, 4},
                                         FileCase{"curve_types.bmp", 108, 34, 4},
                                         FileCase{"curve_types_mask.bmp", 108, 34, 4}));

struct MaskCase {
    const char* image;
    const char* mask;
};

void PrintTo(const MaskCase& c, std::ostream* out) {
    *out << c.mask;
}

class Masks : public testing::TestWithParam<MaskCase> {};

// An image list draws the image where the mask is black and lets the
// background through where it is white.
TEST_P(Masks, AreTransparentExactlyWhereTheImageShowsBackground) {
    const Bmp image = ReadBmp(GetParam().image);
    const Bmp mask = ReadBmp(GetParam().mask);
    ASSERT_EQ(mask.width, image.width);
    ASSERT_EQ(mask.height, image.height);
    int transparent = 0;
    int opaque = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb m = mask.At(x, y);
            ASSERT_TRUE(m == kBlack || m == kWhite) << "mask pixel " << x << "," << y;
            EXPECT_EQ(m == kWhite, image.At(x, y) == kFace) << "pixel " << x << "," << y;
            (m == kWhite ? transparent : opaque) += 1;
        }
    }
    EXPECT_GT(transparent, 0);
    EXPECT_GT(opaque, 0);
}

INSTANTIATE_TEST_SUITE_P(Generated, Masks,
                         testing::Values(MaskCase{"curve_button.bmp", "curve_button_mask.bmp"},
                                         MaskCase{"curve_types.bmp", "curve_types_mask.bmp"}));

// ---------------------------------------------------------------------------

constexpr int kCurveTypeWidth = 36;
constexpr int kDarkLuminance = 100; // the curve; frame, grid and paper are lighter

// The dark pixels of one curve picture, column by column, within the box
// they span.
struct CurveTrace {
    int left = 0;
    int right = -1;
    int top = 0;
    int bottom = -1;
    std::vector<std::pair<int, int>> rows; // first and last dark row, per column from `left`
    Rgb commonest{};                       // the picture's most frequent colour

    int MiddleRowAt(double x) const {
        const auto& [first, last] = rows[static_cast<std::size_t>(std::lround(x * (right - left)))];
        return (first + last) / 2;
    }
};

CurveTrace TraceCurve(const Bmp& bmp, int type) {
    CurveTrace trace;
    std::vector<std::pair<int, int>> columns;
    std::map<Rgb, int> counts;
    for (int x = 0; x < kCurveTypeWidth; ++x) {
        int first = bmp.height;
        int last = -1;
        for (int y = 0; y < bmp.height; ++y) {
            const Rgb c = bmp.At(type * kCurveTypeWidth + x, y);
            if (Luminance(c) < kDarkLuminance) {
                first = std::min(first, y);
                last = std::max(last, y);
            }
            ++counts[c];
        }
        columns.emplace_back(first, last);
    }
    trace.commonest =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    for (int x = 0; x < kCurveTypeWidth; ++x) {
        const auto& [first, last] = columns[static_cast<std::size_t>(x)];
        if (last < 0) {
            continue;
        }
        if (trace.right < 0) {
            trace.left = x;
            trace.top = first;
        }
        trace.right = x;
        trace.top = std::min(trace.top, first);
        trace.bottom = std::max(trace.bottom, last);
    }
    for (int x = trace.left; x <= trace.right; ++x) {
        trace.rows.push_back(columns[static_cast<std::size_t>(x)]);
    }
    return trace;
}

class CurveTypePictures : public testing::TestWithParam<std::int32_t> {};

// Every column of the drawn curve covers the row that EvalCurve predicts
// (within a pixel), reading the picture's box from the curve's own extent:
// 0 at the bottom left, 1 at the top right.
TEST_P(CurveTypePictures, FollowEvalCurve) {
    const std::int32_t type = GetParam();
    const CurveTrace trace = TraceCurve(ReadBmp("curve_types.bmp"), type);
    ASSERT_GE(trace.right - trace.left, 20) << "the curve spans too few columns";
    ASSERT_GE(trace.bottom - trace.top, 20) << "the curve spans too few rows";
    EXPECT_GT(Luminance(trace.commonest), 200) << "the background is not light";

    EXPECT_EQ(trace.rows.front().second, trace.bottom) << "starts low at the left";
    EXPECT_EQ(trace.rows.back().first, trace.top) << "ends high at the right";
    int previousFirst = trace.bottom;
    for (int x = trace.left; x <= trace.right; ++x) {
        const auto& [first, last] = trace.rows[static_cast<std::size_t>(x - trace.left)];
        ASSERT_GE(last, 0) << "gap in the curve at column " << x;
        const float life =
            static_cast<float>(x - trace.left) / static_cast<float>(trace.right - trace.left);
        const double expected =
            trace.bottom -
            static_cast<double>(EvalCurve(type, life, 0.0f, 1.0f)) * (trace.bottom - trace.top);
        EXPECT_GE(expected, first - 1.0) << "column " << x;
        EXPECT_LE(expected, last + 1.0) << "column " << x;
        EXPECT_LE(first, previousFirst) << "the curve falls at column " << x;
        previousFirst = first;
    }
}

INSTANTIATE_TEST_SUITE_P(Generated, CurveTypePictures,
                         testing::Values(CURVE_SMOOTH, CURVE_EASE_OUT, CURVE_EASE_IN));

// Same box in every picture, and at a quarter of the way the ease-out curve is
// higher than the smooth one and the ease-in curve lower.
TEST(CurveTypesBitmap, PicturesShareTheirBoxAndDifferInShape) {
    const Bmp bmp = ReadBmp("curve_types.bmp");
    const CurveTrace smooth = TraceCurve(bmp, CURVE_SMOOTH);
    const CurveTrace easeOut = TraceCurve(bmp, CURVE_EASE_OUT);
    const CurveTrace easeIn = TraceCurve(bmp, CURVE_EASE_IN);
    ASSERT_FALSE(smooth.rows.empty() || easeOut.rows.empty() || easeIn.rows.empty());
    for (const CurveTrace* other : {&easeOut, &easeIn}) {
        EXPECT_EQ(other->left, smooth.left);
        EXPECT_EQ(other->right, smooth.right);
        EXPECT_EQ(other->top, smooth.top);
        EXPECT_EQ(other->bottom, smooth.bottom);
    }
    EXPECT_LT(easeOut.MiddleRowAt(0.25), smooth.MiddleRowAt(0.25));
    EXPECT_GT(easeIn.MiddleRowAt(0.25), smooth.MiddleRowAt(0.25));
}

// ---------------------------------------------------------------------------

constexpr int kButtonFaceWidth = 48;

struct Face {
    std::vector<Rgb> pixels;
    std::set<std::pair<int, int>> colouredAt; // where the face is not grey: the glyph
};

std::vector<Face> ButtonFaces() {
    const Bmp bmp = ReadBmp("curve_button.bmp");
    std::vector<Face> faces(3);
    for (int face = 0; face < 3; ++face) {
        for (int y = 0; y < bmp.height; ++y) {
            for (int x = 0; x < kButtonFaceWidth; ++x) {
                const Rgb c = bmp.At(face * kButtonFaceWidth + x, y);
                faces[static_cast<std::size_t>(face)].pixels.push_back(c);
                if (!IsGrey(c)) {
                    faces[static_cast<std::size_t>(face)].colouredAt.emplace(x, y);
                }
            }
        }
    }
    return faces;
}

int MeanLuminanceOfTopLeftEdge(const Face& face) {
    int sum = 0;
    for (int x = 0; x < kButtonFaceWidth - 1; ++x) {
        sum += Luminance(face.pixels[static_cast<std::size_t>(x)]);
    }
    return sum / (kButtonFaceWidth - 1);
}

// Normal, pressed and disabled faces are all different; pressed is the normal
// glyph moved one pixel down and right under a dark top edge; disabled holds
// nothing but greys.
TEST(CurveButtonBitmap, FacesAreNormalPressedAndDisabled) {
    const std::vector<Face> faces = ButtonFaces();
    const Face& normal = faces[0];
    const Face& pressed = faces[1];
    const Face& disabled = faces[2];

    EXPECT_NE(normal.pixels, pressed.pixels);
    EXPECT_NE(normal.pixels, disabled.pixels);
    EXPECT_NE(pressed.pixels, disabled.pixels);

    ASSERT_GE(normal.colouredAt.size(), 10u) << "the normal face has no coloured glyph";
    std::set<std::pair<int, int>> shifted;
    for (const auto& [x, y] : normal.colouredAt) {
        shifted.emplace(x + 1, y + 1);
    }
    EXPECT_EQ(pressed.colouredAt, shifted);
    EXPECT_LT(MeanLuminanceOfTopLeftEdge(pressed), MeanLuminanceOfTopLeftEdge(normal));

    EXPECT_TRUE(disabled.colouredAt.empty());
}

// ---------------------------------------------------------------------------

// The name is drawn in the banner's brightest colour, each letter set apart
// from the next, so "FlareVane Glow" shows as 13 runs of lettered columns on a
// dark, graded backdrop.
TEST(BannerBitmap, ShowsTheNameOnAGlowingBackdrop) {
    const Bmp bmp = ReadBmp("banner.bmp");
    const Rgb letters = *std::max_element(bmp.pixels.begin(), bmp.pixels.end(),
                                          [](Rgb a, Rgb b) { return Luminance(a) < Luminance(b); });
    EXPECT_GT(Luminance(letters), 230);
    EXPECT_LT(Luminance(bmp.At(0, 0)), 60);
    EXPECT_LT(Luminance(bmp.At(bmp.width - 1, bmp.height - 1)), 60);
    EXPECT_GE(std::set<Rgb>(bmp.pixels.begin(), bmp.pixels.end()).size(), 32u);

    int runs = 0;
    bool inLetter = false;
    for (int x = 0; x < bmp.width; ++x) {
        bool lettered = false;
        for (int y = 0; y < bmp.height; ++y) {
            lettered = lettered || bmp.At(x, y) == letters;
        }
        runs += lettered && !inLetter ? 1 : 0;
        inLetter = lettered;
    }
    EXPECT_EQ(runs, 13);
}

} // namespace
