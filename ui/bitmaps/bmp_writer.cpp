/*
 * Turns an IndexedImage into a complete BMP file in memory and can write it to disk. EncodeBmp
 * works out the padded row size first. It then appends the 14-byte file header, the 40-byte info
 * header, 4 bytes per palette colour and the pixel rows from the bottom up. Every multibyte field
 * goes through the little-endian Put helpers. WriteBmpFile throws if the file cannot be opened,
 * fully written or closed.
 */
#include "ui/bitmaps/bmp_writer.h"

#include <cstdio>
#include <stdexcept>

namespace bitmaps {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::int32_t kPixelsPerMetre = 2835; // 72 dots per inch

// BMP fields are little-endian whatever the host.
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFFu));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFFu));
    }
}

void PutI32(std::vector<std::uint8_t>& out, std::int32_t value) {
    PutU32(out, static_cast<std::uint32_t>(value));
}

// Bytes of one stored row: whole bytes of pixels, padded to a multiple of 4.
std::uint32_t RowStride(const IndexedImage& image) {
    const auto bits = static_cast<std::uint32_t>(image.Width()) *
                      static_cast<std::uint32_t>(image.BitsPerPixel());
    // Rounds the row's bits up to whole 32-bit words. At 8 bits, 298 pixels take 2384 bits, and
    // (2384 + 31) / 32 * 4 gives 300 bytes. At 4 bits they take 1192 bits, giving 152 bytes for
    // 149 bytes of pixels.
    return (bits + 31u) / 32u * 4u;
}

// One row; at 4 bits the left pixel of each pair sits in the high nibble.
void PutRow(std::vector<std::uint8_t>& out, const IndexedImage& image, int y,
            std::uint32_t stride) {
    const std::size_t start = out.size();
    if (image.BitsPerPixel() == 8) {
        for (int x = 0; x < image.Width(); ++x) {
            out.push_back(image.At(x, y));
        }
    } else {
        for (int x = 0; x < image.Width(); x += 2) {
            const auto high = static_cast<unsigned>(image.At(x, y));
            // With an odd width the last byte has no right-hand pixel, so its low nibble is 0.
            const auto low = x + 1 < image.Width() ? static_cast<unsigned>(image.At(x + 1, y)) : 0u;
            out.push_back(static_cast<std::uint8_t>((high << 4) | low));
        }
    }
    // Pads the row with zero bytes up to the stride; at 8 bits, 298 pixels gain 2 bytes.
    out.resize(start + stride, 0);
}

} // namespace

std::vector<std::uint8_t> EncodeBmp(const IndexedImage& image) {
    const auto colours = static_cast<std::uint32_t>(image.Palette().size());
    const std::uint32_t stride = RowStride(image);
    const std::uint32_t pixelBytes = stride * static_cast<std::uint32_t>(image.Height());
    // Pixels start after both headers and the colour table: 14 + 40 + 4 * 256 = 1078 for 256
    // colours, or 118 for 16.
    const std::uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + 4u * colours;

    std::vector<std::uint8_t> out;
    out.reserve(pixelOffset + pixelBytes);

    // BITMAPFILEHEADER
    PutU16(out, 0x4D42); // "BM"
    // The total file size in bytes.
    PutU32(out, pixelOffset + pixelBytes);
    // Both reserved fields are zero.
    PutU16(out, 0);
    PutU16(out, 0);
    PutU32(out, pixelOffset);

    // BITMAPINFOHEADER; a positive height means bottom-up rows.
    PutU32(out, kInfoHeaderSize);
    PutI32(out, image.Width());
    // Written as given; the header comment above explains the positive sign.
    PutI32(out, image.Height());
    PutU16(out, 1); // planes
    PutU16(out, static_cast<std::uint16_t>(image.BitsPerPixel()));
    PutU32(out, 0); // BI_RGB
    PutU32(out, pixelBytes);
    PutI32(out, kPixelsPerMetre);
    PutI32(out, kPixelsPerMetre);
    // Number of colour table entries actually written.
    PutU32(out, colours);
    PutU32(out, 0); // every colour matters

    // RGBQUAD colour table: blue, green, red, reserved.
    for (const Rgb& colour : image.Palette()) {
        out.push_back(colour.b);
        out.push_back(colour.g);
        out.push_back(colour.r);
        out.push_back(0);
    }

    // BMP stores rows bottom-up, so the image's last row is written first.
    for (int y = image.Height() - 1; y >= 0; --y) {
        PutRow(out, image, y, stride);
    }
    return out;
}

void WriteBmpFile(const std::string& path, const IndexedImage& image) {
    const std::vector<std::uint8_t> bytes = EncodeBmp(image);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw std::runtime_error("cannot create " + path);
    }
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
    // The result of fclose is checked because buffered bytes may fail to reach the file only when
    // it is closed.
    const bool closed = std::fclose(file) == 0;
    if (written != bytes.size() || !closed) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace bitmaps
