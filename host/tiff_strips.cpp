#include "host/tiff_strips.h"

#include "host/imaging.h"
#include "host/sample_layout.h"
#include "host/tiff_codecs.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

namespace imageio {

namespace {

// A file opened for reading at any offset.
class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(const std::string& path)
        : handle_(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~ReadOnlyFile() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    std::uint64_t Size() const {
        LARGE_INTEGER size{};
        return handle_ != INVALID_HANDLE_VALUE && GetFileSizeEx(handle_, &size) != 0
                   ? static_cast<std::uint64_t>(size.QuadPart)
                   : 0;
    }

    // Whether all `size` bytes at `offset` were read.
    bool ReadAt(std::uint64_t offset, void* bytes, std::size_t size) const {
        if (handle_ == INVALID_HANDLE_VALUE || size > MAXDWORD) {
            return false;
        }
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD read = 0;
        return ReadFile(handle_, bytes, static_cast<DWORD>(size), &read, &at) != 0 && read == size;
    }

  private:
    HANDLE handle_;
};

// TIFF tags that say where and how the pixels lie.
enum TiffTag : std::uint16_t {
    TIFF_WIDTH = 256,
    TIFF_HEIGHT = 257,
    TIFF_BITS_PER_SAMPLE = 258,
    TIFF_COMPRESSION = 259,
    TIFF_PHOTOMETRIC = 262,
    TIFF_STRIP_OFFSETS = 273,
    TIFF_SAMPLES_PER_PIXEL = 277,
    TIFF_ROWS_PER_STRIP = 278,
    TIFF_STRIP_BYTE_COUNTS = 279,
    TIFF_PLANAR_CONFIGURATION = 284,
    TIFF_PREDICTOR = 317,
    TIFF_COLOUR_MAP = 320,
    TIFF_TILE_WIDTH = 322,
    TIFF_SAMPLE_FORMAT = 339,
};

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

// The first directory of a TIFF: the tags of TIFF_TAGS, each with its values.
struct TiffDirectory {
    bool bigEndian = false;
    std::map<std::uint16_t, std::vector<std::uint32_t>> tags;

    std::vector<std::uint32_t> Values(std::uint16_t tag) const {
        const auto found = tags.find(tag);
        return found == tags.end() ? std::vector<std::uint32_t>{} : found->second;
    }
    std::uint32_t Value(std::uint16_t tag, std::uint32_t absent) const {
        const auto found = tags.find(tag);
        return found == tags.end() ? absent : found->second.front();
    }
};

// Unset when the file is no TIFF or its directory cannot be read.
std::optional<TiffDirectory> ReadTiffDirectory(const ReadOnlyFile& file) {
    TiffDirectory tiff;
    BYTE header[8] = {};
    if (!file.ReadAt(0, header, sizeof header)) {
        return std::nullopt;
    }
    if (std::memcmp(header, "MM\0*", 4) == 0) {
        tiff.bigEndian = true;
    } else if (std::memcmp(header, "II*\0", 4) != 0) {
        return std::nullopt;
    }
    const auto number = [&](const BYTE* bytes, std::size_t size) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            value |= std::uint32_t{bytes[tiff.bigEndian ? size - 1 - i : i]} << (8 * i);
        }
        return value;
    };
    const std::uint32_t directory = number(header + 4, 4);
    BYTE countBytes[2] = {};
    if (!file.ReadAt(directory, countBytes, 2)) {
        return std::nullopt;
    }
    std::vector<BYTE> entries(12 * std::size_t{number(countBytes, 2)});
    if (!file.ReadAt(std::uint64_t{directory} + 2, entries.data(), entries.size())) {
        return std::nullopt;
    }
    for (std::size_t at = 0; at < entries.size(); at += 12) {
        const BYTE* entry = entries.data() + at;
        const auto tag = static_cast<std::uint16_t>(number(entry, 2));
        const std::uint32_t type = number(entry + 2, 2);
        const std::uint32_t count = number(entry + 4, 4);
        const std::size_t size = type == 1 ? 1 : type == 3 ? 2 : type == 4 ? 4 : 0;
        if (size == 0 || count == 0 || count > MAX_TIFF_VALUES ||
            std::find(std::begin(TIFF_TAGS), std::end(TIFF_TAGS), tag) == std::end(TIFF_TAGS)) {
            continue; // not an integer tag of TIFF_TAGS
        }
        std::vector<BYTE> bytes(count * size);
        if (bytes.size() <= 4) {
            std::memcpy(bytes.data(), entry + 8, bytes.size());
        } else if (!file.ReadAt(number(entry + 8, 4), bytes.data(), bytes.size())) {
            return std::nullopt;
        }
        std::vector<std::uint32_t>& values = tiff.tags[tag];
        for (std::size_t i = 0; i < count; ++i) {
            values.push_back(number(bytes.data() + i * size, size));
        }
    }
    return tiff;
}

std::optional<Channels> TiffChannels(std::uint32_t photometric, std::uint32_t samples) {
    const bool grey = photometric == 0 || photometric == 1; // white or black is zero
    if (grey && samples <= 2) {
        return samples == 1 ? Channels::Grey : Channels::GreyAlpha;
    }
    if (photometric == 2 && (samples == 3 || samples == 4)) {
        return samples == 3 ? Channels::Rgb : Channels::Rgba;
    }
    if (photometric == 3 && samples == 1) {
        return Channels::Palette;
    }
    return std::nullopt;
}

std::string TiffColourSpace(std::uint32_t photometric, std::uint32_t samples) {
    const std::map<std::uint32_t, std::string> names = {
        {0, "grey"}, {1, "grey"},  {2, "RGB"},        {3, "palette"},
        {5, "CMYK"}, {6, "YCbCr"}, {8, "CIE L*a*b*"},
    };
    const auto found = names.find(photometric);
    if (found == names.end()) {
        return "photometric " + std::to_string(photometric);
    }
    return photometric <= 3 ? std::to_string(samples) + "-sample " + found->second : found->second;
}

std::string TiffCompression(std::uint32_t compression) {
    const std::map<std::uint32_t, std::string> names = {
        {2, "CCITT"}, {3, "CCITT"},   {4, "CCITT"},        {5, "LZW"},         {6, "JPEG"},
        {7, "JPEG"},  {8, "Deflate"}, {32773, "PackBits"}, {32946, "Deflate"},
    };
    const auto found = names.find(compression);
    return found == names.end() ? "type " + std::to_string(compression) : found->second;
}

enum TiffCompressionCode : std::uint32_t {
    TIFF_UNCOMPRESSED = 1,
    TIFF_LZW = 5,
    TIFF_PACKBITS = 32773,
};

// Horizontal differencing, as a TIFF's predictor tag says; only LZW strips
// carry a predictor here, as libtiff, which most tools write with, has it.
bool HorizontalDifferencing(const TiffDirectory& tiff) {
    return tiff.Value(TIFF_COMPRESSION, TIFF_UNCOMPRESSED) == TIFF_LZW &&
           tiff.Value(TIFF_PREDICTOR, 1) == 2;
}

// What keeps a TIFF's samples from being read here, or nothing.
std::string TiffObstacle(const TiffDirectory& tiff) {
    for (const std::uint32_t format : tiff.Values(TIFF_SAMPLE_FORMAT)) {
        if (format != 1) { // unsigned integers
            return format == 3   ? "floating-point samples"
                   : format == 2 ? "signed samples"
                                 : "sample format " + std::to_string(format);
        }
    }
    const std::uint32_t compression = tiff.Value(TIFF_COMPRESSION, TIFF_UNCOMPRESSED);
    if (compression != TIFF_UNCOMPRESSED && compression != TIFF_LZW &&
        compression != TIFF_PACKBITS) {
        return TiffCompression(compression) + " compression";
    }
    if (const std::uint32_t predictor = tiff.Value(TIFF_PREDICTOR, 1);
        compression == TIFF_LZW && predictor != 1 && predictor != 2) {
        return predictor == 3 ? "a floating-point predictor"
                              : "predictor " + std::to_string(predictor);
    }
    if (tiff.Value(TIFF_PLANAR_CONFIGURATION, 1) == 2 &&
        tiff.Value(TIFF_SAMPLES_PER_PIXEL, 1) > 1) {
        return "its channels in separate planes";
    }
    if (tiff.tags.count(TIFF_TILE_WIDTH) != 0) {
        return "tiles";
    }
    return "";
}

// How a TIFF's samples lie, or why they cannot be read: its description
// ("16-bit grey+alpha TIFF") and what stands in the way ("LZW compression").
struct TiffLayout {
    std::optional<SampleLayout> layout;
    std::string description;
    std::string obstacle;
};

TiffLayout TiffLayoutOf(const TiffDirectory& tiff) {
    const std::uint32_t samples = tiff.Value(TIFF_SAMPLES_PER_PIXEL, 1);
    const std::uint32_t photometric = tiff.Value(TIFF_PHOTOMETRIC, 0xFFFF);
    std::vector<std::uint32_t> bits = tiff.Values(TIFF_BITS_PER_SAMPLE);
    if (bits.empty()) {
        bits.push_back(1);
    }
    const bool oneDepth =
        std::count(bits.begin(), bits.end(), bits[0]) == static_cast<std::ptrdiff_t>(bits.size());
    const bool readableDepth =
        oneDepth && (bits[0] == 1 || bits[0] == 2 || bits[0] == 4 || bits[0] == 8 || bits[0] == 16);
    const std::optional<Channels> channels = TiffChannels(photometric, samples);

    TiffLayout found;
    found.description = (oneDepth ? std::to_string(bits[0]) + "-bit " : "mixed-depth ") +
                        (channels ? NameOf(*channels) : TiffColourSpace(photometric, samples)) +
                        " TIFF";
    found.obstacle = TiffObstacle(tiff);
    if (found.obstacle.empty() && HorizontalDifferencing(tiff) && bits[0] != 8 && bits[0] != 16) {
        found.obstacle = "a predictor for " + std::to_string(bits[0]) + "-bit samples";
    }
    if (channels && readableDepth && found.obstacle.empty()) {
        // Any extra sample is taken as alpha, associated or not, as for the
        // imaging component's formats.
        found.layout = SampleLayout{*channels, static_cast<int>(bits[0]), static_cast<int>(samples),
                                    SampleOrder(*channels)};
    }
    return found;
}

// A TIFF's colour map: all reds, then all greens, then all blues, 16 bits each.
std::optional<std::vector<BMM_Color_64>> TiffPalette(const TiffDirectory& tiff, int bits) {
    const std::vector<std::uint32_t> map = tiff.Values(TIFF_COLOUR_MAP);
    const std::size_t entries = std::size_t{1} << bits;
    if (map.size() != 3 * entries) {
        return std::nullopt;
    }
    std::vector<BMM_Color_64> palette;
    for (std::size_t i = 0; i < entries; ++i) {
        palette.push_back(BMM_Color_64{static_cast<std::uint16_t>(map[i]),
                                       static_cast<std::uint16_t>(map[entries + i]),
                                       static_cast<std::uint16_t>(map[2 * entries + i]), 65535});
    }
    return palette;
}

// A TIFF read by hand, for the layouts that the imaging component refuses
// although TIFF allows them (under Wine: 2-bit grey, 16-bit grey+alpha).
// Strips uncompressed, PackBits or LZW, as tools write TIFFs; a strip at a
// time, so that a row costs no more than its strip's decoding.
class TiffStripSource final : public ImageSource {
  public:
    explicit TiffStripSource(const std::string& path) : path_(path), file_(path) {
        const std::string unreadable = "cannot read image '" + path + "'";
        const std::optional<TiffDirectory> tiff = ReadTiffDirectory(file_);
        if (!tiff) {
            Fail(unreadable);
        }
        const TiffLayout found = TiffLayoutOf(*tiff);
        if (!found.layout) {
            Fail("'" + path + "' is " + WithArticle(found.description) +
                 (found.obstacle.empty() ? "" : " with " + found.obstacle) +
                 ", which cannot be read");
        }
        container = "TIFF";
        layout = found.layout;
        width = tiff->Value(TIFF_WIDTH, 0);
        height = tiff->Value(TIFF_HEIGHT, 0);
        rowsPerStrip_ = std::min(tiff->Value(TIFF_ROWS_PER_STRIP, height), height);
        rowBytes_ = RowBytes(width, *layout);
        bigEndian_ = tiff->bigEndian;
        whiteIsZero_ = tiff->Value(TIFF_PHOTOMETRIC, 1) == 0;
        compression_ = tiff->Value(TIFF_COMPRESSION, TIFF_UNCOMPRESSED);
        differencing_ = HorizontalDifferencing(*tiff);
        stripOffsets_ = tiff->Values(TIFF_STRIP_OFFSETS);
        stripBytes_ = tiff->Values(TIFF_STRIP_BYTE_COUNTS);
        const std::uint64_t strips =
            rowsPerStrip_ == 0 ? 0 : (std::uint64_t{height} + rowsPerStrip_ - 1) / rowsPerStrip_;
        // Compressed strips are only as long as their byte counts say.
        if (width == 0 || height == 0 || rowsPerStrip_ == 0 || stripOffsets_.size() < strips ||
            (compression_ != TIFF_UNCOMPRESSED && stripBytes_.size() < strips)) {
            Fail(unreadable);
        }
        if (layout->channels == Channels::Palette) {
            std::optional<std::vector<BMM_Color_64>> entries = TiffPalette(*tiff, layout->bits);
            if (!entries) {
                Fail(unreadable);
            }
            palette = std::move(*entries);
        }
    }

    void ReadRow(UINT y, std::uint16_t* samples) override {
        const std::uint32_t strip = y / rowsPerStrip_;
        if (strip != stripIndex_) {
            strip_ = ReadStrip(strip);
            stripIndex_ = strip;
        }
        const BYTE* row = strip_.data() + std::uint64_t{y % rowsPerStrip_} * rowBytes_;
        const auto perPixel = static_cast<std::size_t>(layout->samples);
        UnpackSamples(row, layout->bits, bigEndian_, width * perPixel, samples);
        if (whiteIsZero_) {
            const auto largest = static_cast<std::uint16_t>((1u << layout->bits) - 1);
            for (std::size_t i = 0; i < width * perPixel; i += perPixel) {
                samples[i] = static_cast<std::uint16_t>(largest - samples[i]);
            }
        }
    }

  private:
    // Strip `strip`'s rows, decompressed and with any differencing undone.
    std::vector<BYTE> ReadStrip(std::uint32_t strip) const {
        const std::uint32_t rows = std::min(rowsPerStrip_, height - strip * rowsPerStrip_);
        const std::size_t size = rows * rowBytes_;
        const std::string unreadable = "cannot read the pixels of '" + path_ + "'";
        // A byte count beyond the file is refused before anything is
        // allocated for it.
        const std::uint64_t stored =
            compression_ == TIFF_UNCOMPRESSED ? size : std::uint64_t{stripBytes_[strip]};
        std::vector<BYTE> bytes;
        if (stored > file_.Size()) {
            Fail(unreadable);
        }
        bytes.resize(stored);
        if (!file_.ReadAt(stripOffsets_[strip], bytes.data(), bytes.size())) {
            Fail(unreadable);
        }
        if (compression_ == TIFF_PACKBITS) {
            bytes = UnpackBits(bytes, size, path_);
        } else if (compression_ == TIFF_LZW) {
            bytes = UnpackLzw(bytes, size, path_);
        }
        if (differencing_) {
            UndoHorizontalDifferencing(bytes, rowBytes_, layout->samples, layout->bits, bigEndian_);
        }
        return bytes;
    }

    std::string path_;
    ReadOnlyFile file_;
    bool bigEndian_ = false;
    bool whiteIsZero_ = false;
    std::uint32_t compression_ = TIFF_UNCOMPRESSED;
    bool differencing_ = false;
    std::uint32_t rowsPerStrip_ = 0;
    std::size_t rowBytes_ = 0;
    std::vector<std::uint32_t> stripOffsets_;
    std::vector<std::uint32_t> stripBytes_;
    std::uint32_t stripIndex_ = UINT32_MAX; // the strip in `strip_`: none yet
    std::vector<BYTE> strip_;
};

} // namespace

std::unique_ptr<ImageSource> OpenTiffStrips(const std::string& path) {
    return std::make_unique<TiffStripSource>(path);
}

bool IsBigEndianTiff(const std::string& path) {
    char order[2] = {};
    return ReadOnlyFile(path).ReadAt(0, order, 2) && order[0] == 'M' && order[1] == 'M';
}

} // namespace imageio
