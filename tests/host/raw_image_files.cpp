/*
 * Writes PNG and TIFF test images byte by byte from a RawImage, whose samples are held unpacked,
 * one per 16-bit value. This lets tests produce exact bit depths, layouts, byte orders and TIFF
 * options. Both writers first check the sample count with CheckShape, then pack each row with
 * PackRow. The PNG writer prefixes each row with a no-filter byte and wraps the rows in stored
 * zlib blocks inside CRC-checked chunks. The TIFF writer can difference rows, compress each row
 * (PackBits) or each strip (LZW), record strip offsets, build and edit the directory entries, and
 * lay out header, strips, long values and directory in TiffFile.
 */
#include "raw_image_files.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <stdexcept>
#include <unordered_map>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Most significant byte first: 0x01020304 is appended as 01 02 03 04.
void PutBig32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// Low byte first; bits above the low 16 are dropped, e.g. 0x12345 is appended as 45 23.
void PutLittle16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Appends a number of `size` bytes in either order.
void Put(Bytes& out, std::uint32_t value, int size, bool bigEndian) {
    // For value 0x0102 and size 2, big-endian takes byte index 1 then 0, giving 01 02;
    // little-endian gives 02 01.
    for (int i = 0; i < size; ++i) {
        const int byte = bigEndian ? size - 1 - i : i;
        out.push_back(static_cast<std::uint8_t>(value >> (8 * byte)));
    }
}

// Opening with ofstream replaces any existing file at the path.
void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // The stream is checked after the write, so both a failed open and a failed write end up as
    // this exception, which names the path.
    if (!file) {
        throw std::runtime_error("cannot write '" + path + "'");
    }
}

// One row of samples as both formats store them: below 8 bits packed from the
// high bit down, each row starting on a byte; 16 bits in the given byte order.
Bytes PackRow(const RawImage& image, int row, bool bigEndian) {
    // Samples per row is width times the samples per pixel, e.g. 4 for a 1-pixel-wide RGBA row.
    const auto perRow = static_cast<std::size_t>(image.width * SamplesPerPixel(image.layout));
    const std::uint16_t* samples = image.samples.data() + perRow * static_cast<std::size_t>(row);
    Bytes packed;
    // 16-bit samples are split into two bytes, with high first when bigEndian. PNG always passes
    // true.
    if (image.bits == 16) {
        for (std::size_t i = 0; i < perRow; ++i) {
            const auto high = static_cast<std::uint8_t>(samples[i] >> 8);
            const auto low = static_cast<std::uint8_t>(samples[i]);
            packed.push_back(bigEndian ? high : low);
            packed.push_back(bigEndian ? low : high);
        }
        return packed;
    }
    const auto bits = static_cast<unsigned>(image.bits);
    // Rounds bits up to whole bytes: 5 samples of 2 bits need (10 + 7) / 8 = 2 bytes, zeroed so
    // samples can be ORed in.
    packed.assign((perRow * bits + 7) / 8, 0);
    for (std::size_t i = 0; i < perRow; ++i) {
        const std::size_t bit = i * bits;
        // Works for depths that divide 8 (1, 2, 4, 8), where a sample never straddles a byte.
        // Samples must already fit in `bits` bits, since they are ORed in unmasked. For 2 bits,
        // sample 3 starts at bit 6 and goes into byte 0 with shift 0, and sample 4 goes into byte
        // 1 with shift 6.
        const auto shift = static_cast<unsigned>(8 - bits - bit % 8);
        packed[bit / 8] = static_cast<std::uint8_t>(packed[bit / 8] | samples[i] << shift);
    }
    return packed;
}

void CheckShape(const RawImage& image) {
    // A 3-by-2 RGB image must hold 3 × 2 × 3 = 18 samples; any other count throws before anything
    // is written.
    const auto expected = static_cast<std::size_t>(image.width) *
                          static_cast<std::size_t>(image.height) *
                          static_cast<std::size_t>(SamplesPerPixel(image.layout));
    if (image.samples.size() != expected) {
        throw std::logic_error("a raw test image with the wrong number of samples");
    }
}

// --- PNG ---

std::uint32_t Crc32(const Bytes& bytes, std::size_t from) {
    // Bitwise, least significant bit first, starting from all ones and inverting at the end. The
    // bytes before `from` are skipped, so PutChunk can leave out the length field.
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
        }
    }
    return ~crc;
}

std::uint32_t Adler32(const Bytes& bytes) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : bytes) {
        // Two running sums modulo 65521: for bytes {1, 2}, a goes 2, 4 and b goes 2, 6, giving
        // 0x00060004.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void PutChunk(Bytes& out, const char* type, const Bytes& data) {
    // The length counts only the data, not the type or the CRC.
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the four type bytes and the data, from typeAt to the end.
    PutBig32(out, Crc32(out, typeAt));
}

// A zlib stream of stored (uncompressed) deflate blocks.
Bytes StoredZlib(const Bytes& data) {
    Bytes out{0x78, 0x01};
    std::size_t at = 0;
    // do-while, so empty data still gets one final block of length 0 before the checksum.
    do {
        // Stored blocks hold at most 65535 bytes. For 70000 bytes, a 65535-byte block is followed
        // by a final 4465-byte one.
        const std::size_t length = std::min<std::size_t>(data.size() - at, 65535);
        const bool last = at + length == data.size();
        // Only the final-block bit is set; the block-type bits stay zero, which marks a stored
        // block.
        out.push_back(last ? 1 : 0);
        PutLittle16(out, static_cast<std::uint32_t>(length));
        // The one's complement of the length, which a reader checks against the length.
        PutLittle16(out, static_cast<std::uint32_t>(~length & 0xFFFF));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < data.size());
    // The checksum is over the uncompressed data, written big-endian after the last block.
    PutBig32(out, Adler32(data));
    return out;
}

// Maps a layout to PNG's colour type number. CMYK has none, so it falls out of the switch to the
// throw.
std::uint8_t PngColourType(RawLayout layout) {
    switch (layout) {
    case RawLayout::Grey:
        return 0;
    case RawLayout::Rgb:
        return 2;
    case RawLayout::Palette:
        return 3;
    case RawLayout::GreyAlpha:
        return 4;
    case RawLayout::Rgba:
        return 6;
    case RawLayout::Cmyk:
        break;
    }
    throw std::logic_error("PNG has no CMYK");
}

// --- TIFF ---

struct TiffEntry {
    // A tag number and its values, which TiffFile writes at the width the type gives.
    std::uint16_t tag;
    // Type 3 values are written as 2 bytes and type 4 values as 4 bytes.
    std::uint16_t type; // 3 SHORT, 4 LONG
    std::vector<std::uint32_t> values;
};

std::uint16_t TiffPhotometric(const RawImage& image) {
    switch (image.layout) {
    case RawLayout::Grey:
    case RawLayout::GreyAlpha:
        // For the grey layouts, tiffWhiteIsZero chooses between two photometric values, so tests
        // can flip the meaning of 0.
        return image.tiffWhiteIsZero ? 0 : 1;
    case RawLayout::Rgb:
    case RawLayout::Rgba:
        return 2;
    case RawLayout::Palette:
        return 3;
    case RawLayout::Cmyk:
        return 5;
    }
    // Reached only for a layout value outside the enum.
    return 1;
}

// All reds, then all greens, then all blues, 16 bits each, one entry per index.
std::vector<std::uint32_t> TiffColourMap(const RawImage& image) {
    // One entry per possible index: 2 bits give 4 entries and a map of 12 values. The red of index
    // 1 sits at map[1], its green at map[5] and its blue at map[9].
    const std::size_t entries = std::size_t{1} << image.bits;
    std::vector<std::uint32_t> map(3 * entries, 0);
    // Palette entries beyond 2^bits are ignored, and indices with no palette entry stay black.
    for (std::size_t i = 0; i < image.palette.size() && i < entries; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            // Multiplying by 257 spreads an 8-bit component over 16 bits: 255 becomes 65535.
            map[c * entries + i] = image.palette[i][c] * 257u;
        }
    }
    return map;
}

std::vector<TiffEntry> TiffEntries(const RawImage& image, std::uint32_t rowsPerStrip,
                                   const std::vector<std::uint32_t>& stripOffsets,
                                   const std::vector<std::uint32_t>& stripBytes) {
    const auto samples = static_cast<std::uint32_t>(SamplesPerPixel(image.layout));
    const auto bits = static_cast<std::uint32_t>(image.bits);
    // Listed in ascending tag order. Bits per sample is repeated once per sample, and the strip
    // offsets and byte counts each hold one value per strip.
    std::vector<TiffEntry> entries = {
        {256, 4, {static_cast<std::uint32_t>(image.width)}},
        {257, 4, {static_cast<std::uint32_t>(image.height)}},
        {258, 3, std::vector<std::uint32_t>(samples, bits)},
        {259, 3, {image.tiffCompression}},
        {262, 3, {TiffPhotometric(image)}},
        {273, 4, stripOffsets},
        {277, 3, {samples}},
        {278, 4, {rowsPerStrip}},
        {279, 4, stripBytes},
        {284, 3, {1}},
    };
    // The predictor entry is written only when it differs from 1, so the default image has no such
    // tag.
    if (image.tiffPredictor != 1) {
        entries.push_back({317, 3, {image.tiffPredictor}});
    }
    if (image.layout == RawLayout::Palette) {
        entries.push_back({320, 3, TiffColourMap(image)});
    }
    if (image.layout == RawLayout::GreyAlpha || image.layout == RawLayout::Rgba) {
        entries.push_back({338, 3, {2}}); // unassociated alpha
    }
    return entries;
}

// Header, strips, values too long for their entry, then the directory.
Bytes TiffFile(const std::vector<TiffEntry>& entries, const Bytes& strips, bool bigEndian) {
    const auto put = [&](Bytes& out, std::uint32_t value, int size) {
        // Every number goes through Put with the file's byte order, so switching tiffBigEndian
        // flips all fields at once.
        Put(out, value, size, bigEndian);
    };
    const auto putValue = [&](Bytes& out, std::uint16_t type, std::uint32_t value) {
        put(out, value, type == 3 ? 2 : 4);
    };
    // Byte-order mark, then 42 in that order. Strips follow these 8 bytes, which is why
    // RawTiffBytes counts strip offsets from 8.
    Bytes out = bigEndian ? Bytes{'M', 'M', 0, 42} : Bytes{'I', 'I', 42, 0};
    // Bytes 4–7 hold the directory offset, which is known only after the strips and long values.
    put(out, 0, 4); // the directory's offset, set below
    out.insert(out.end(), strips.begin(), strips.end());
    std::vector<std::uint32_t> offsets;
    for (const TiffEntry& entry : entries) {
        offsets.push_back(0);
        // Values that need more than 4 bytes go out of line: three SHORTs (6 bytes) do, while two
        // SHORTs (4 bytes) fit in the entry.
        if (entry.values.size() * (entry.type == 3 ? 2u : 4u) > 4) {
            // Out-of-line values start on an even offset; (13 + 1) & ~1 pads a 13-byte file to 14
            // with a zero byte.
            out.resize((out.size() + 1) & ~std::size_t{1});
            // Such an offset is never 0, since the 8 header bytes come first, so 0 in offsets
            // marks an inline value below.
            offsets.back() = static_cast<std::uint32_t>(out.size());
            for (const std::uint32_t value : entry.values) {
                putValue(out, entry.type, value);
            }
        }
    }
    // The directory also starts on an even offset.
    out.resize((out.size() + 1) & ~std::size_t{1});
    Bytes directory;
    put(directory, static_cast<std::uint32_t>(out.size()), 4);
    // Patches the directory's offset over the zero reserved at bytes 4–7.
    std::copy(directory.begin(), directory.end(), out.begin() + 4);
    // A 2-byte entry count, then 12 bytes per entry: tag, type, count, and the value or its
    // offset.
    put(out, static_cast<std::uint32_t>(entries.size()), 2);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TiffEntry& entry = entries[i];
        put(out, entry.tag, 2);
        put(out, entry.type, 2);
        put(out, static_cast<std::uint32_t>(entry.values.size()), 4);
        if (offsets[i] != 0) {
            put(out, offsets[i], 4);
            continue;
        }
        Bytes field; // values of four bytes or fewer stand in the entry itself
        for (const std::uint32_t value : entry.values) {
            putValue(field, entry.type, value);
        }
        // Inline values are left-justified and padded with zeros to fill the 4-byte field.
        field.resize(4, 0);
        out.insert(out.end(), field.begin(), field.end());
    }
    put(out, 0, 4); // no further directory
    return out;
}

// A row with each 8- or 16-bit sample replaced by its difference from the
// same channel of the pixel before it (TIFF predictor 2).
std::vector<std::uint16_t> Differenced(const RawImage& image, int row) {
    const auto perPixel = static_cast<std::size_t>(SamplesPerPixel(image.layout));
    const auto perRow = static_cast<std::size_t>(image.width) * perPixel;
    const auto from =
        image.samples.begin() + static_cast<std::ptrdiff_t>(perRow * static_cast<std::size_t>(row));
    std::vector<std::uint16_t> samples(from, from + static_cast<std::ptrdiff_t>(perRow));
    const unsigned mask = image.bits == 16 ? 0xFFFF : 0xFF;
    // Runs from the last sample back to the second pixel, so each difference uses the original
    // previous sample, not one already replaced. The first pixel is kept as is.
    for (std::size_t i = perRow; i-- > perPixel;) {
        // Differences wrap within the depth: at 8 bits, 5 − 7 becomes 0xFE.
        samples[i] = static_cast<std::uint16_t>((samples[i] - samples[i - perPixel]) & mask);
    }
    return samples;
}

// PackBits: runs of three or more equal bytes as a repeat, the rest as
// literals, at most 128 bytes to a header.
Bytes PackBits(const Bytes& data) {
    Bytes out;
    std::size_t at = 0;
    // Counts equal bytes starting at i, capped at 128, the longest run one repeat header can hold.
    const auto runAt = [&](std::size_t i) {
        std::size_t run = 1;
        while (i + run < data.size() && run < 128 && data[i + run] == data[i]) {
            ++run;
        }
        return run;
    };
    while (at < data.size()) {
        if (const std::size_t run = runAt(at); run >= 3) {
            // A run of 3 gives header 254, i.e. −2 as a signed byte, followed by the byte to
            // repeat.
            out.push_back(static_cast<std::uint8_t>(257 - run)); // -(run - 1)
            out.push_back(data[at]);
            at += run;
            continue;
        }
        std::size_t end = at;
        // A literal stretch ends before the next run of three or more, or at 128 bytes; pairs of
        // equal bytes stay literal.
        while (end < data.size() && end - at < 128 && runAt(end) < 3) {
            ++end;
        }
        // The header is the literal count minus one. For A A A B C, the output is 0xFE A, then
        // 0x01 B C.
        out.push_back(static_cast<std::uint8_t>(end - at - 1));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
    }
    return out;
}

// TIFF's LZW: codes high bit first, 9 bits wide after each clear, one bit
// wider as soon as the next free code reaches 512, 1024 or 2048 (the decoder,
// an entry behind, widens at 511...); cleared before the table is full.
Bytes Lzw(const Bytes& data) {
    // 256 and 257 are the clear and end codes, and new entries are numbered from 258. The table is
    // reset once next would reach 4094.
    constexpr unsigned CLEAR = 256, END = 257, FIRST_FREE = 258, LAST_FREE = 4094;
    Bytes out;
    std::uint32_t bits = 0;
    unsigned bitCount = 0;
    unsigned width = 9;
    // Codes are appended to the low end of `bits` and whole bytes are taken from the top. At most
    // 7 + 12 bits are ever pending, so 32 bits are enough.
    const auto put = [&](unsigned code) {
        bits = bits << width | code;
        bitCount += width;
        while (bitCount >= 8) {
            bitCount -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> bitCount));
        }
    };
    // A key is the code of the matched prefix shifted up 8 bits with the next byte in the low 8
    // bits.
    std::unordered_map<std::uint32_t, unsigned> table; // (prefix code << 8 | byte) -> code
    unsigned next = FIRST_FREE;
    const auto added = [&]() { // after a code: the table grows by the entry it starts
        // When the table is full, a CLEAR is written at the current width and the encoder starts
        // again at 9 bits with an empty table.
        if (next == LAST_FREE) {
            put(CLEAR);
            table.clear();
            next = FIRST_FREE;
            width = 9;
            return;
        }
        ++next;
        // Widening is checked after each new entry, capped at 12 bits.
        if (next == (1u << width) && width < 12) {
            ++width;
        }
    };
    // The stream starts with CLEAR, so a decoder begins at 9 bits with a fresh table.
    put(CLEAR);
    if (!data.empty()) {
        unsigned current = data[0];
        for (std::size_t i = 1; i < data.size(); ++i) {
            // Each step tries to extend the current match by one byte and stays in the loop while
            // the longer string is already known.
            const std::uint32_t key = current << 8 | data[i];
            if (const auto found = table.find(key); found != table.end()) {
                current = found->second;
                continue;
            }
            put(current);
            // No entry is stored at the last free code; added() then writes CLEAR instead.
            if (next != LAST_FREE) {
                table[key] = next;
            }
            added();
            // The unmatched byte starts the next match. For "AAA", the codes are CLEAR, 65, 258,
            // END, all 9 bits wide.
            current = data[i];
        }
        put(current);
        // The table grows after the last code too, so END is written at the width the decoder
        // expects at that point.
        added();
    }
    put(END);
    // Any leftover bits are placed at the top of one last byte, with zeros below.
    if (bitCount > 0) {
        out.push_back(static_cast<std::uint8_t>(bits << (8 - bitCount)));
    }
    return out;
}

} // namespace

// The number of samples each pixel has in RawImage::samples; CheckShape, PackRow and the TIFF
// writers all count with it.
int SamplesPerPixel(RawLayout layout) {
    switch (layout) {
    case RawLayout::Grey:
    case RawLayout::Palette:
        return 1;
    case RawLayout::GreyAlpha:
        return 2;
    case RawLayout::Rgb:
        return 3;
    case RawLayout::Rgba:
    case RawLayout::Cmyk:
        return 4;
    }
    // Reached only for a layout value outside the enum.
    return 1;
}

void WriteRawPng(const std::string& path, const RawImage& image) {
    CheckShape(image);
    Bytes header;
    // The 13 IHDR bytes: width and height big-endian, bit depth, colour type, then three zero
    // bytes.
    PutBig32(header, static_cast<std::uint32_t>(image.width));
    PutBig32(header, static_cast<std::uint32_t>(image.height));
    header.push_back(static_cast<std::uint8_t>(image.bits));
    header.push_back(PngColourType(image.layout));
    header.insert(header.end(), {0, 0, 0}); // deflate, adaptive filters, no interlace

    Bytes scanlines;
    for (int row = 0; row < image.height; ++row) {
        // Every scanline starts with a filter byte, here 0, so rows go in exactly as PackRow
        // packed them.
        scanlines.push_back(0); // filter: none
        const Bytes packed = PackRow(image, row, true);
        scanlines.insert(scanlines.end(), packed.begin(), packed.end());
    }

    Bytes file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(file, "IHDR", header);
    // PLTE is written only for the Palette layout, holding each entry's components in order.
    if (image.layout == RawLayout::Palette) {
        Bytes entries;
        for (const auto& entry : image.palette) {
            entries.insert(entries.end(), entry.begin(), entry.end());
        }
        PutChunk(file, "PLTE", entries);
    }
    // All scanlines go into a single IDAT chunk, using stored blocks rather than compressed ones.
    PutChunk(file, "IDAT", StoredZlib(scanlines));
    PutChunk(file, "IEND", {});
    WriteFile(path, file);
}

void WriteRawTiff(const std::string& path, const RawImage& image) {
    // Writes the same bytes RawTiffBytes returns, so tests can either inspect them in memory or
    // read them back from a file.
    WriteFile(path, RawTiffBytes(image));
}

Bytes RawTiffBytes(const RawImage& image) {
    CheckShape(image);
    // A value of 0 or less puts the whole image in one strip. With height 5 and 2 rows per strip,
    // the strips cover rows 0–1, 2–3 and 4.
    const int rowsPerStrip = image.tiffRowsPerStrip > 0 ? image.tiffRowsPerStrip : image.height;
    Bytes strips;
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint32_t> sizes;
    for (int top = 0; top < image.height; top += rowsPerStrip) {
        Bytes strip;
        for (int row = top; row < std::min(top + rowsPerStrip, image.height); ++row) {
            Bytes packed;
            if (image.tiffPredictor == 2) {
                // The copy gets one differenced row and height 1, so PackRow can pack it as row 0
                // with the image's depth and layout.
                RawImage differenced = image;
                differenced.samples = Differenced(image, row);
                differenced.height = 1;
                packed = PackRow(differenced, 0, image.tiffBigEndian);
            } else {
                packed = PackRow(image, row, image.tiffBigEndian);
            }
            // PackBits packs each row by itself, as the format has it.
            if (image.tiffCompression == 32773) {
                packed = PackBits(packed);
            }
            strip.insert(strip.end(), packed.begin(), packed.end());
        }
        // LZW compresses the whole strip at once, after the rows have been joined.
        if (image.tiffCompression == 5) {
            strip = Lzw(strip);
        }
        // A non-empty tiffStrip replaces the bytes of every strip, and the sizes recorded are its
        // own.
        if (!image.tiffStrip.empty()) {
            strip = image.tiffStrip;
        }
        // Strip offsets count from the end of the 8-byte header, where TiffFile places the strips.
        offsets.push_back(static_cast<std::uint32_t>(8 + strips.size())); // after the header
        sizes.push_back(static_cast<std::uint32_t>(strip.size()));
        strips.insert(strips.end(), strip.begin(), strip.end());
    }
    std::vector<TiffEntry> entries =
        TiffEntries(image, static_cast<std::uint32_t>(rowsPerStrip), offsets, sizes);
    for (const auto& [tag, values] : image.tiffTagChanges) {
        const auto same = [tag](const TiffEntry& entry) { return entry.tag == tag; };
        const auto found = std::find_if(entries.begin(), entries.end(), same);
        // An empty value list removes the tag, a known tag gets new values with its type kept, and
        // an unknown tag is added as LONG.
        if (values.empty()) {
            entries.erase(std::remove_if(entries.begin(), entries.end(), same), entries.end());
        } else if (found != entries.end()) {
            found->values = values;
        } else {
            entries.push_back({tag, 4, values});
        }
    }
    // Sorted after the changes so that added tags also land in ascending order in the directory.
    std::sort(entries.begin(), entries.end(),
              [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
    return TiffFile(entries, strips, image.tiffBigEndian);
}
