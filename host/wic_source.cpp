#include "host/wic_source.h"

#include "host/file_bytes.h"
#include "host/imaging.h"
#include "host/tiff_directory.h"
#include "host/tiff_strips.h"
#include "host/unpacked_bounds.h"
#include "host/wic_formats.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace imageio {

namespace {

// Names a pixel format in the imaging component's words ("32bpp CMYK").
std::string FormatName(const Imaging& imaging, const WICPixelFormatGUID& format) {
    ComRef<IWICComponentInfo> info;
    wchar_t name[128] = {};
    UINT length = 0;
    if (FAILED(imaging.Factory()->CreateComponentInfo(format, info.Out())) ||
        FAILED(info->GetFriendlyName(128, name, &length))) {
        return "unknown pixel format";
    }
    return Narrow(name);
}

// The palette of an indexed frame, in 16-bit channels. Indices past the last
// entry, which only a broken file holds, read as opaque black.
std::vector<BMM_Color_64> PaletteOf(const Imaging& imaging, IWICBitmapFrameDecode* frame, int bits,
                                    const std::string& path) {
    const std::string what = "cannot read the palette of '" + path + "'";
    ComRef<IWICPalette> palette;
    Check(imaging.Factory()->CreatePalette(palette.Out()), what);
    Check(frame->CopyPalette(palette.Get()), what);
    UINT count = 0;
    Check(palette->GetColorCount(&count), what);
    std::vector<WICColor> colours(count);
    UINT got = 0;
    Check(palette->GetColors(count, colours.data(), &got), what);

    std::vector<BMM_Color_64> entries(std::size_t{1} << bits, BMM_Color_64{0, 0, 0, 65535});
    for (std::size_t i = 0; i < std::min<std::size_t>(got, entries.size()); ++i) {
        const auto channel = [&](int shift) {
            return static_cast<std::uint16_t>((colours[i] >> shift & 0xFF) * 257);
        };
        entries[i] = BMM_Color_64{channel(16), channel(8), channel(0), channel(24)};
    }
    return entries;
}

// A 1 x 1 big-endian TIFF whose one 16-bit grey sample is stored as 01 02.
constexpr BYTE BIG_ENDIAN_TIFF[] = {
    'M', 'M', 0, 42, 0, 0, 0, 8,                // directory at 8
    0,   8,                                     // of 8 entries:
    1,   0,   0, 3,  0, 0, 0, 1, 0, 1,  0, 0,   // width 1
    1,   1,   0, 3,  0, 0, 0, 1, 0, 1,  0, 0,   // height 1
    1,   2,   0, 3,  0, 0, 0, 1, 0, 16, 0, 0,   // 16 bits a sample
    1,   3,   0, 3,  0, 0, 0, 1, 0, 1,  0, 0,   // uncompressed
    1,   6,   0, 3,  0, 0, 0, 1, 0, 1,  0, 0,   // grey, black is zero
    1,   17,  0, 4,  0, 0, 0, 1, 0, 0,  0, 110, // the strip at 110
    1,   22,  0, 3,  0, 0, 0, 1, 0, 1,  0, 0,   // one row a strip
    1,   23,  0, 4,  0, 0, 0, 1, 0, 0,  0, 2,   // of 2 bytes
    0,   0,   0, 0,                             // no further directory
    1,   2,                                     // the sample
};

// Whether the TIFF decoder hands the 16-bit samples of big-endian files over
// in the file's byte order rather than this machine's, as Wine's does. Asked
// of the decoder itself, once, so that a decoder that swaps is not swapped
// back.
bool DecoderKeepsBigEndianOrder(const Imaging& imaging) {
    static const bool keeps = [&imaging] {
        BYTE file[sizeof BIG_ENDIAN_TIFF];
        std::memcpy(file, BIG_ENDIAN_TIFF, sizeof file);
        ComRef<IWICStream> stream;
        ComRef<IWICBitmapDecoder> decoder;
        ComRef<IWICBitmapFrameDecode> frame;
        BYTE sample[2] = {};
        return SUCCEEDED(imaging.Factory()->CreateStream(stream.Out())) &&
               SUCCEEDED(stream->InitializeFromMemory(file, sizeof file)) &&
               SUCCEEDED(imaging.Factory()->CreateDecoderFromStream(
                   stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Out())) &&
               SUCCEEDED(decoder->GetFrame(0, frame.Out())) &&
               SUCCEEDED(frame->CopyPixels(nullptr, 2, 2, sample)) && sample[0] == 1 &&
               sample[1] == 2;
    }();
    return keeps;
}

// An image that the imaging component decodes.
class WicSource final : public ImageSource {
  public:
    // Null when the imaging component cannot decode the file at all.
    static std::unique_ptr<WicSource> Open(const Imaging& imaging, const std::string& path,
                                           Purpose purpose) {
        std::unique_ptr<WicSource> source(new WicSource(path));
        if (FAILED(imaging.Factory()->CreateDecoderFromFilename(
                Wide(path).c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                source->decoder_.Out()))) {
            return nullptr;
        }
        source->ReadHeader(imaging, purpose);
        return source;
    }

    void ReadRow(std::uint32_t y, std::uint16_t* samples) override {
        const auto stride = static_cast<UINT>(RowBytes(width, *layout));
        row_.resize(stride);
        const WICRect rect{0, static_cast<INT>(y), static_cast<INT>(width), 1};
        Check(pixels_->CopyPixels(&rect, stride, stride, row_.data()),
              "cannot read the pixels of '" + path_ + "'");
        UnpackSamples(row_.data(), layout->bits, bigEndianSamples_,
                      std::size_t{width} * static_cast<std::size_t>(layout->samples), samples);
    }

  private:
    explicit WicSource(const std::string& path) : path_(path) {}

    void ReadHeader(const Imaging& imaging, Purpose purpose) {
        const std::string what = "cannot read image '" + path_ + "'";
        GUID kind{};
        Check(decoder_->GetContainerFormat(&kind), what);
        if (kind != GUID_ContainerFormatPng && kind != GUID_ContainerFormatTiff) {
            Fail("'" + path_ + "' is neither a PNG nor a TIFF image");
        }
        container = kind == GUID_ContainerFormatPng ? "PNG" : "TIFF";
        Check(decoder_->GetFrame(0, frame_.Out()), what);
        UINT frameWidth = 0;
        UINT frameHeight = 0;
        Check(frame_->GetSize(&frameWidth, &frameHeight), what);
        width = frameWidth;
        height = frameHeight;
        WICPixelFormatGUID format{};
        Check(frame_->GetPixelFormat(&format), what);
        pixels_ = frame_.Get();
        layout = KnownLayout(format);
        bigEndianSamples_ = layout && layout->bits == 16 && container == "TIFF" &&
                            IsBigEndianTiff(FileBytes(path_)) &&
                            DecoderKeepsBigEndianOrder(imaging);
        if (!layout) {
            formatName = FormatName(imaging, format);
            if (purpose == Purpose::Frame) {
                ConvertToEightBitBgra(imaging);
            }
        } else if (layout->channels == Channels::Palette) {
            palette = PaletteOf(imaging, frame_.Get(), layout->bits, path_);
        }
    }

    // For formats outside KNOWN_FORMATS (CMYK, floating point...): 8 bits a
    // channel is what the imaging component's converter offers for all of them.
    void ConvertToEightBitBgra(const Imaging& imaging) {
        const std::string what = "'" + path_ + "' is " + WithArticle(formatName) + " " + container +
                                 ", which cannot be converted to RGBA";
        Check(imaging.Factory()->CreateFormatConverter(converter_.Out()), what);
        Check(converter_->Initialize(frame_.Get(), GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom),
              what);
        pixels_ = converter_.Get();
        layout = SampleLayout{Channels::Rgba, 8, 4, BGRA};
    }

    std::string path_;
    ComRef<IWICBitmapDecoder> decoder_;
    ComRef<IWICBitmapFrameDecode> frame_;
    ComRef<IWICFormatConverter> converter_;
    IWICBitmapSource* pixels_ = nullptr; // the frame, or the converter over it
    bool bigEndianSamples_ = false;      // else in this machine's order
    std::vector<BYTE> row_;
};

// The most bytes of samples that a file of `stored` bytes can decode to, as
// far as its container tells; unset when it cannot be told (a TIFF's JPEG or
// CCITT strips, say).
std::optional<std::uint64_t> MaxDecodedBytes(const ImageSource& source, const ByteSource& file) {
    const std::uint64_t stored = file.Size();
    if (source.container == "PNG") {
        return MaxDeflateBytes(stored);
    }
    const std::optional<TiffDirectory> tiff = ReadTiffDirectory(file);
    if (!tiff) {
        return std::nullopt;
    }
    switch (tiff->Value(TIFF_COMPRESSION, TIFF_UNCOMPRESSED)) {
    case TIFF_UNCOMPRESSED:
        return stored;
    case TIFF_PACKBITS:
        return MaxPackBitsBytes(stored);
    case TIFF_LZW:
        return MaxLzwBytes(stored);
    case TIFF_ADOBE_DEFLATE:
    case TIFF_DEFLATE:
        return MaxDeflateBytes(stored);
    default:
        return std::nullopt;
    }
}

// Refuses an image whose file is too small to hold the pixels its header
// claims, before the imaging component is asked for any of them: a header
// can claim any size, and the frame is allocated for it.
void CheckFileHoldsPixels(const ImageSource& source, const std::string& path) {
    const FileBytes file(path);
    const std::optional<std::uint64_t> most = MaxDecodedBytes(source, file);
    // At least a bit a pixel, and PNG's filter byte on every row.
    const SampleLayout packed = source.layout.value_or(SampleLayout{Channels::Grey, 1, 1, GREY});
    const std::uint64_t rowBytes =
        RowBytes(source.width, packed) + (source.container == "PNG" ? 1 : 0);
    if (most && std::uint64_t{source.height} * rowBytes > *most) {
        Fail("'" + path + "' claims " + std::to_string(source.width) + " x " +
             std::to_string(source.height) + " pixels, more than its " +
             std::to_string(file.Size()) + " bytes can hold");
    }
}

} // namespace

std::unique_ptr<ImageSource> OpenImage(const Imaging& imaging, const std::string& path,
                                       Purpose purpose) {
    std::unique_ptr<ImageSource> source = WicSource::Open(imaging, path, purpose);
    if (source == nullptr) {
        // Says what the file is when it is a TIFF that cannot be read either.
        return OpenTiffStrips(std::make_unique<FileBytes>(path), path);
    }
    CheckSides(source->width, source->height, path);
    CheckFileHoldsPixels(*source, path);
    return source;
}

void CheckFitsInMemory(const ImageSource& source, std::uint64_t bytesPerPixel,
                       const std::string& path) {
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    const std::uint64_t needed = std::uint64_t{source.width} * source.height * bytesPerPixel;
    if (GlobalMemoryStatusEx(&memory) != 0 && needed > memory.ullAvailPhys) {
        Fail("'" + path + "' is " + std::to_string(source.width) + " x " +
             std::to_string(source.height) + " pixels, more than this machine's free memory holds");
    }
}

} // namespace imageio
