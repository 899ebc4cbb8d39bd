#include "host/tiff_strips.h"

#include "host/image_failure.h"
#include "host/sample_layout.h"
#include "host/tiff_codecs.h"
#include "host/tiff_directory.h"
#include "host/unpacked_bounds.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

namespace imageio {

namespace {

std::optional<Channels> TiffChannels(std::uint32_t photometric, std::uint32_t samples) {
    const bool grey = photometric == 0 || photometric == 1; // white or black is zero
    if (grey && (samples == 1 || samples == 2)) {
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
    if (tiff.Has(TIFF_TILE_WIDTH)) {
        return "tiles";
    }
    return "";
}

// What makes a TIFF's directory contradict itself in the fields that say how
// its samples lie, or nothing. Checked before anything is made of them.
std::string TiffSampleDamage(const TiffDirectory& tiff) {
    const std::uint32_t samples = tiff.Value(TIFF_SAMPLES_PER_PIXEL, 1);
    if (samples == 0) {
        return "no samples a pixel";
    }
    // One depth for every sample, or one for all.
    if (const std::size_t depths = tiff.Values(TIFF_BITS_PER_SAMPLE).size();
        depths > 1 && depths != samples) {
        return std::to_string(depths) + " sample depths for " + std::to_string(samples) +
               " samples a pixel";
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

// The most bytes that `stored` bytes of a strip can expand to.
std::uint64_t MaxStripBytes(std::uint32_t compression, std::uint64_t stored) {
    switch (compression) {
    case TIFF_LZW:
        return MaxLzwBytes(stored);
    case TIFF_PACKBITS:
        return MaxPackBitsBytes(stored);
    default:
        return stored;
    }
}

// A TIFF read by hand, for the layouts that the imaging component refuses
// although TIFF allows them (under Wine: 2-bit grey, 16-bit grey+alpha).
// Strips uncompressed, PackBits or LZW, as tools write TIFFs; a strip at a
// time, so that a row costs no more than its strip's decoding.
class TiffStripSource final : public ImageSource {
  public:
    TiffStripSource(std::unique_ptr<ByteSource> file, const std::string& path)
        : path_(path), file_(std::move(file)) {
        std::string damage;
        const std::optional<TiffDirectory> tiff = ReadTiffDirectory(*file_, &damage);
        if (!tiff && !damage.empty()) {
            Damaged(damage);
        }
        if (!tiff) {
            Fail("cannot read image '" + path + "'");
        }
        if (damage = TiffSampleDamage(*tiff); !damage.empty()) {
            Damaged(damage);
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
        if (width == 0 || height == 0) {
            Damaged(std::to_string(width) + " x " + std::to_string(height) + " pixels");
        }
        CheckSides(width, height, path);
        rowsPerStrip_ = std::min(tiff->Value(TIFF_ROWS_PER_STRIP, height), height);
        if (rowsPerStrip_ == 0) {
            Damaged("no rows a strip");
        }
        rowBytes_ = RowBytes(width, *layout);
        bigEndian_ = tiff->bigEndian;
        whiteIsZero_ = tiff->Value(TIFF_PHOTOMETRIC, 1) == 0;
        compression_ = tiff->Value(TIFF_COMPRESSION, TIFF_UNCOMPRESSED);
        differencing_ = HorizontalDifferencing(*tiff);
        stripOffsets_ = tiff->Values(TIFF_STRIP_OFFSETS);
        stripBytes_ = tiff->Values(TIFF_STRIP_BYTE_COUNTS);
        CheckStrips();
        if (layout->channels == Channels::Palette) {
            std::optional<std::vector<BMM_Color_64>> entries = TiffPalette(*tiff, layout->bits);
            if (!entries) {
                Damaged("a colour map of " + std::to_string(tiff->Values(TIFF_COLOUR_MAP).size()) +
                        " values for " + std::to_string(layout->bits) + "-bit indices");
            }
            palette = std::move(*entries);
        }
    }

    void ReadRow(std::uint32_t y, std::uint16_t* samples) override {
        const std::uint32_t strip = y / rowsPerStrip_;
        if (strip != stripIndex_) {
            strip_ = ReadStrip(strip, StripSize(strip));
            stripIndex_ = strip;
        }
        const std::uint8_t* row = strip_.data() + std::uint64_t{y % rowsPerStrip_} * rowBytes_;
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
    [[noreturn]] void Damaged(const std::string& why) const {
        Fail("'" + path_ + "' is a damaged TIFF: " + why);
    }

    std::uint32_t StripCount() const { return (height - 1) / rowsPerStrip_ + 1; }

    // The bytes of strip `strip`'s rows once decoded.
    std::uint64_t StripSize(std::uint32_t strip) const {
        return std::uint64_t{std::min(rowsPerStrip_, height - strip * rowsPerStrip_)} * rowBytes_;
    }

    // The bytes of strip `strip` as stored: compressed strips are only as long
    // as their byte counts say, uncompressed ones as their rows.
    std::uint64_t StoredSize(std::uint32_t strip) const {
        return compression_ == TIFF_UNCOMPRESSED ? StripSize(strip)
                                                 : std::uint64_t{stripBytes_[strip]};
    }

    // Every strip lies inside the file and can decode to its rows, so that
    // what the header claims is never allocated beyond what the file can
    // hold: a file of a few bytes cannot claim a frame of gigabytes.
    void CheckStrips() const {
        const std::uint32_t strips = StripCount();
        if (stripOffsets_.size() < strips) {
            Damaged(std::to_string(stripOffsets_.size()) + " strip offsets for " +
                    std::to_string(strips) + " strips");
        }
        if (compression_ != TIFF_UNCOMPRESSED && stripBytes_.size() < strips) {
            Damaged(std::to_string(stripBytes_.size()) + " strip byte counts for " +
                    std::to_string(strips) + " strips");
        }
        const std::uint64_t fileSize = file_->Size();
        for (std::uint32_t strip = 0; strip < strips; ++strip) {
            const std::uint64_t stored = StoredSize(strip);
            if (stripOffsets_[strip] > fileSize || stored > fileSize - stripOffsets_[strip]) {
                Damaged("strip " + std::to_string(strip) + " lies beyond the end of the file");
            }
            if (const std::uint64_t most = MaxStripBytes(compression_, stored);
                most < StripSize(strip)) {
                // Decoding no more than the strip can hold says how it falls
                // short, with memory for that alone; it fails before the end.
                ReadStrip(strip, most + 1);
                Fail("'" + path_ + "' claims " + std::to_string(width) + " x " +
                     std::to_string(height) + " pixels, more than its " + std::to_string(stored) +
                     "-byte strip " + std::to_string(strip) + " can hold");
            }
        }
    }

    // The first `decoded` bytes of strip `strip`'s rows, decompressed and
    // with any differencing undone.
    std::vector<std::uint8_t> ReadStrip(std::uint32_t strip, std::uint64_t decoded) const {
        const auto size = static_cast<std::size_t>(decoded);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(StoredSize(strip)));
        if (!file_->ReadAt(stripOffsets_[strip], bytes.data(), bytes.size())) {
            Fail("cannot read the pixels of '" + path_ + "'");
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
    std::unique_ptr<ByteSource> file_;
    bool bigEndian_ = false;
    bool whiteIsZero_ = false;
    std::uint32_t compression_ = TIFF_UNCOMPRESSED;
    bool differencing_ = false;
    std::uint32_t rowsPerStrip_ = 0;
    std::size_t rowBytes_ = 0;
    std::vector<std::uint32_t> stripOffsets_;
    std::vector<std::uint32_t> stripBytes_;
    std::uint32_t stripIndex_ = UINT32_MAX; // the strip in `strip_`: none yet
    std::vector<std::uint8_t> strip_;
};

} // namespace

std::unique_ptr<ImageSource> OpenTiffStrips(std::unique_ptr<ByteSource> file,
                                            const std::string& path) {
    return std::make_unique<TiffStripSource>(std::move(file), path);
}

} // namespace imageio
