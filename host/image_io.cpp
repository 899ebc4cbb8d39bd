#include "host/image_io.h"

#include "host/atomic_file.h"
#include "host/host_error.h"

#include "sdk/win32.h"

// After windows.h, which it builds on.
#include <wincodec.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Owns one COM interface pointer.
template <typename T> class ComRef {
  public:
    ComRef() = default;
    ~ComRef() {
        if (pointer_ != nullptr) {
            pointer_->Release();
        }
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    T* operator->() const { return pointer_; }
    T* Get() const { return pointer_; }
    T** Out() { return &pointer_; }

  private:
    T* pointer_ = nullptr;
};

std::wstring Wide(const std::string& text) {
    const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
    wide.resize(wide.size() - 1);
    return wide;
}

std::string Narrow(const std::wstring& text) {
    const int length =
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow.data(), length, nullptr, nullptr);
    narrow.resize(narrow.size() - 1);
    return narrow;
}

[[noreturn]] void Fail(const std::string& message) {
    throw HostError(EXIT_BAD_INPUT, message);
}

void Check(HRESULT result, const std::string& message) {
    if (FAILED(result)) {
        Fail(message);
    }
}

// "a" or "an" before a description: "an 8-bit", "an 11-bit", "a 16-bit", "an
// unknown".
std::string WithArticle(const std::string& description) {
    const bool vowelSound = description.find_first_of("8aeiou") == 0 ||
                            description.rfind("11", 0) == 0 || description.rfind("18", 0) == 0;
    return (vowelSound ? "an " : "a ") + description;
}

// COM for this thread and the imaging factory, for as long as one call needs them.
class Imaging {
  public:
    Imaging() {
        const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        uninitialize_ = SUCCEEDED(init);
        Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IWICImagingFactory, reinterpret_cast<void**>(factory_.Out())),
              "the Windows imaging component is not available");
    }
    ~Imaging() {
        if (uninitialize_) {
            CoUninitialize();
        }
    }
    Imaging(const Imaging&) = delete;
    Imaging& operator=(const Imaging&) = delete;

    IWICImagingFactory* Factory() const { return factory_.Get(); }

  private:
    bool uninitialize_ = false;
    ComRef<IWICImagingFactory> factory_;
};

// --- Layouts of samples ---

// The layouts that PNG and TIFF share.
enum class Channels { Grey, GreyAlpha, Rgb, Rgba, Palette };

const char* NameOf(Channels channels) {
    switch (channels) {
    case Channels::Grey:
        return "grey";
    case Channels::GreyAlpha:
        return "grey+alpha";
    case Channels::Rgb:
        return "RGB";
    case Channels::Rgba:
        return "RGBA";
    case Channels::Palette:
        return "palette";
    }
    return "";
}

// How the samples of one pixel format lie.
struct SampleLayout {
    Channels channels;
    int bits;                // per sample: 1, 2, 4, 8 or 16
    int samples;             // per pixel, padding included
    std::array<int, 4> rgba; // the sample of red, green, blue and alpha; alpha −1 for none
};

// "16-bit grey+alpha"
std::string Describe(const SampleLayout& layout) {
    return std::to_string(layout.bits) + "-bit " + NameOf(layout.channels);
}

constexpr std::array<int, 4> GREY{0, 0, 0, -1};
constexpr std::array<int, 4> GREY_ALPHA{0, 0, 0, 1};
constexpr std::array<int, 4> RGB{0, 1, 2, -1};
constexpr std::array<int, 4> BGR{2, 1, 0, -1};
constexpr std::array<int, 4> RGBA{0, 1, 2, 3};
constexpr std::array<int, 4> BGRA{2, 1, 0, 3};

// Where red, green, blue and alpha lie in a layout as PNG and TIFF store it.
std::array<int, 4> SampleOrder(Channels channels) {
    switch (channels) {
    case Channels::GreyAlpha:
        return GREY_ALPHA;
    case Channels::Rgb:
        return RGB;
    case Channels::Rgba:
        return RGBA;
    case Channels::Grey:
    case Channels::Palette:
        break;
    }
    return GREY;
}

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

std::optional<SampleLayout> KnownLayout(const WICPixelFormatGUID& format) {
    for (const KnownFormat& known : KNOWN_FORMATS) {
        if (*known.format == format) {
            return known.layout;
        }
    }
    return std::nullopt;
}

// Bytes of one row, whole bytes as both formats store them.
std::uint64_t RowBytes(std::uint64_t width, const SampleLayout& layout) {
    return (width * static_cast<std::uint64_t>(layout.samples * layout.bits) + 7) / 8;
}

// Unpacks `count` samples of `bits` each: below 16 bits packed from the high
// bit down, as both formats store them; 16 bits in the given byte order.
void UnpackSamples(const BYTE* bytes, int bits, bool bigEndian, std::size_t count,
                   std::uint16_t* samples) {
    if (bits == 16) {
        const std::size_t high = bigEndian ? 0 : 1;
        for (std::size_t i = 0; i < count; ++i) {
            samples[i] =
                static_cast<std::uint16_t>(bytes[2 * i + high] << 8 | bytes[2 * i + (1 - high)]);
        }
        return;
    }
    if (bits == 8) {
        std::copy(bytes, bytes + count, samples);
        return;
    }
    const auto width = static_cast<unsigned>(bits);
    const unsigned mask = (1u << width) - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t bit = i * width;
        samples[i] = static_cast<std::uint16_t>(bytes[bit / 8] >> (8 - width - bit % 8) & mask);
    }
}

// --- Samples to 16 and to 8 bits ---

// The values of a low depth (1 to 8 bits) stretched so that the largest becomes
// `top`, as PNG prescribes: value × top / largest. Looked up rather than divided,
// since a division per sample costs as much as decoding the sample.
template <typename T> std::array<T, 256> StretchTable(int bits, unsigned top) {
    std::array<T, 256> table{};
    if (bits <= 8) {
        const unsigned largest = (1u << static_cast<unsigned>(bits)) - 1;
        for (unsigned value = 0; value <= largest; ++value) {
            table[value] = static_cast<T>(value * top / largest);
        }
    }
    return table;
}

// A sample of a given depth as 16 bits: 16-bit samples as they are, 8-bit ones
// times 257, lower depths stretched to 0..65535.
class To16Bits {
  public:
    explicit To16Bits(int bits) : bits_(bits), table_(StretchTable<std::uint16_t>(bits, 65535)) {}
    std::uint16_t operator()(std::uint16_t value) const {
        return bits_ == 16 ? value : table_[value];
    }

  private:
    int bits_;
    std::array<std::uint16_t, 256> table_;
};

// A sample of a given depth as a byte: lower depths stretched to 0..255,
// 16-bit samples rounded to the nearest value / 257, which is (value + 128) /
// 257 (257 being odd, no value lies halfway), so that a byte stored times 257
// comes back exact.
class To8Bits {
  public:
    explicit To8Bits(int bits) : bits_(bits), table_(StretchTable<std::uint8_t>(bits, 255)) {}
    std::uint8_t operator()(std::uint16_t value) const {
        return bits_ == 16 ? static_cast<std::uint8_t>((value + 128u) / 257u) : table_[value];
    }

  private:
    int bits_;
    std::array<std::uint8_t, 256> table_;
};

// --- Opened images ---

// An image whose size and layout are known and whose rows are decoded on
// demand, so that nothing is decoded before the size is checked.
class ImageSource {
  public:
    ImageSource() = default;
    virtual ~ImageSource() = default;
    ImageSource(const ImageSource&) = delete;
    ImageSource& operator=(const ImageSource&) = delete;

    // Row `y` as `width * layout->samples` samples at the file's own depth.
    virtual void ReadRow(UINT y, std::uint16_t* samples) = 0;

    UINT width = 0;
    UINT height = 0;
    std::string container; // "PNG" or "TIFF"
    // Unset for a pixel format outside KNOWN_FORMATS, which `formatName` names.
    std::optional<SampleLayout> layout;
    std::string formatName;
    // For a palette layout, an entry for every index its depth allows.
    std::vector<BMM_Color_64> palette;
};

// What the images are read for: an unknown pixel format is converted to 8-bit
// RGBA for a frame, but a mask must not come from a guess.
enum class Purpose { Frame, Mask };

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

// --- Files ---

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

// Whether the file starts as a big-endian TIFF does.
bool IsBigEndianTiff(const std::string& path) {
    char order[2] = {};
    return ReadOnlyFile(path).ReadAt(0, order, 2) && order[0] == 'M' && order[1] == 'M';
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

    void ReadRow(UINT y, std::uint16_t* samples) override {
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
        Check(frame_->GetSize(&width, &height), what);
        WICPixelFormatGUID format{};
        Check(frame_->GetPixelFormat(&format), what);
        pixels_ = frame_.Get();
        layout = KnownLayout(format);
        bigEndianSamples_ = layout && layout->bits == 16 && container == "TIFF" &&
                            IsBigEndianTiff(path_) && DecoderKeepsBigEndianOrder(imaging);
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

// --- TIFF files read by hand ---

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
    TIFF_PLANAR_CONFIGURATION = 284,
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
    TIFF_PLANAR_CONFIGURATION,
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

// What keeps a TIFF's samples from being read here, or nothing.
std::string TiffObstacle(const TiffDirectory& tiff) {
    for (const std::uint32_t format : tiff.Values(TIFF_SAMPLE_FORMAT)) {
        if (format != 1) { // unsigned integers
            return format == 3   ? "floating-point samples"
                   : format == 2 ? "signed samples"
                                 : "sample format " + std::to_string(format);
        }
    }
    if (const std::uint32_t compression = tiff.Value(TIFF_COMPRESSION, 1); compression != 1) {
        return TiffCompression(compression) + " compression";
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
// Uncompressed strips only, as tools write TIFFs unless told otherwise.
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
        stripOffsets_ = tiff->Values(TIFF_STRIP_OFFSETS);
        if (width == 0 || height == 0 || rowsPerStrip_ == 0 ||
            stripOffsets_.size() < (std::uint64_t{height} + rowsPerStrip_ - 1) / rowsPerStrip_) {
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
        const std::uint64_t at =
            stripOffsets_[y / rowsPerStrip_] + std::uint64_t{y % rowsPerStrip_} * rowBytes_;
        row_.resize(rowBytes_);
        if (!file_.ReadAt(at, row_.data(), row_.size())) {
            Fail("cannot read the pixels of '" + path_ + "'");
        }
        const auto perPixel = static_cast<std::size_t>(layout->samples);
        UnpackSamples(row_.data(), layout->bits, bigEndian_, width * perPixel, samples);
        if (whiteIsZero_) {
            const auto largest = static_cast<std::uint16_t>((1u << layout->bits) - 1);
            for (std::size_t i = 0; i < width * perPixel; i += perPixel) {
                samples[i] = static_cast<std::uint16_t>(largest - samples[i]);
            }
        }
    }

  private:
    std::string path_;
    ReadOnlyFile file_;
    bool bigEndian_ = false;
    bool whiteIsZero_ = false;
    std::uint32_t rowsPerStrip_ = 0;
    std::uint64_t rowBytes_ = 0;
    std::vector<std::uint32_t> stripOffsets_;
    std::vector<BYTE> row_;
};

// --- Opening and checking ---

std::unique_ptr<ImageSource> OpenImage(const Imaging& imaging, const std::string& path,
                                       Purpose purpose) {
    std::unique_ptr<ImageSource> source = WicSource::Open(imaging, path, purpose);
    if (source == nullptr) {
        // Says what the file is when it is a TIFF that cannot be read either.
        source = std::make_unique<TiffStripSource>(path);
    }
    if (source->width > 65535 || source->height > 65535) {
        Fail("'" + path + "' is larger than 65535 pixels on a side");
    }
    return source;
}

// Refuses, before any pixel is decoded, an image whose claimed size needs
// more memory than the machine has free, at `bytesPerPixel` while it is read
// and glowed; the header alone can claim any size.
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

// Bytes per pixel while a frame is read (image, the host's bitmap and the
// glowed copy, with room to spare) and while a byte image is.
constexpr std::uint64_t FRAME_BYTES_PER_PIXEL = 40;
constexpr std::uint64_t BYTE_IMAGE_BYTES_PER_PIXEL = 4;

// --- Frames ---

void FrameRow(const ImageSource& source, const To16Bits& widen, const std::uint16_t* samples,
              BMM_Color_64* pixels) {
    const SampleLayout& layout = *source.layout;
    if (layout.channels == Channels::Palette) {
        for (UINT x = 0; x < source.width; ++x) {
            pixels[x] = source.palette[samples[x]];
        }
        return;
    }
    const auto [red, green, blue, alpha] = layout.rgba;
    const auto perPixel = static_cast<std::size_t>(layout.samples);
    for (UINT x = 0; x < source.width; ++x) {
        const std::uint16_t* pixel = samples + x * perPixel;
        pixels[x] = BMM_Color_64{widen(pixel[red]), widen(pixel[green]), widen(pixel[blue]),
                                 alpha < 0 ? std::uint16_t{65535} : widen(pixel[alpha])};
    }
}

FrameImage ReadFramePixels(ImageSource& source) {
    FrameImage image;
    image.width = static_cast<int>(source.width);
    image.height = static_cast<int>(source.height);
    image.pixels.resize(std::size_t{source.width} * source.height);
    const To16Bits widen(source.layout->bits);
    std::vector<std::uint16_t> samples(std::size_t{source.width} *
                                       static_cast<std::size_t>(source.layout->samples));
    for (UINT y = 0; y < source.height; ++y) {
        source.ReadRow(y, samples.data());
        FrameRow(source, widen, samples.data(),
                 image.pixels.data() + std::size_t{y} * source.width);
    }
    return image;
}

// --- Masks ---

// The byte of each palette index, refusing a palette with any coloured entry;
// empty for other layouts. Refuses a pixel format that holds no mask.
std::vector<std::uint8_t> MaskLevels(const ImageSource& source, const std::string& path) {
    if (!source.layout) {
        Fail("'" + path + "' is " + WithArticle(source.formatName) + " " + source.container +
             ", not a mask");
    }
    std::vector<std::uint8_t> levels;
    if (source.layout->channels != Channels::Palette) {
        return levels;
    }
    const To8Bits narrow(16);
    for (const BMM_Color_64& entry : source.palette) {
        if (entry.r != entry.g || entry.r != entry.b) {
            Fail("'" + path + "' is a palette image with coloured entries, not a mask");
        }
        levels.push_back(narrow(entry.r));
    }
    return levels;
}

// Refuses RGB whose channels differ in any pixel: such an image is a picture, not a mask.
void MaskRow(const ImageSource& source, const To8Bits& narrow,
             const std::vector<std::uint8_t>& levels, const std::uint16_t* samples,
             std::uint8_t* bytes, const std::string& path) {
    const SampleLayout& layout = *source.layout;
    const auto perPixel = static_cast<std::size_t>(layout.samples);
    const int red = layout.rgba[0];
    const int green = layout.rgba[1];
    const int blue = layout.rgba[2];
    for (UINT x = 0; x < source.width; ++x) {
        const std::uint16_t* pixel = samples + x * perPixel;
        if (layout.channels == Channels::Palette) {
            bytes[x] = levels[pixel[0]];
            continue;
        }
        if (pixel[red] != pixel[green] || pixel[red] != pixel[blue]) {
            Fail("'" + path + "' is " + Describe(layout) + " with unequal channels, not a mask");
        }
        bytes[x] = narrow(pixel[red]);
    }
}

ByteImage ReadMaskPixels(ImageSource& source, const std::vector<std::uint8_t>& levels,
                         const std::string& path) {
    ByteImage image;
    image.width = static_cast<int>(source.width);
    image.height = static_cast<int>(source.height);
    image.bytes.resize(std::size_t{source.width} * source.height);
    const To8Bits narrow(source.layout->bits);
    std::vector<std::uint16_t> samples(std::size_t{source.width} *
                                       static_cast<std::size_t>(source.layout->samples));
    for (UINT y = 0; y < source.height; ++y) {
        source.ReadRow(y, samples.data());
        MaskRow(source, narrow, levels, samples.data(),
                image.bytes.data() + std::size_t{y} * source.width, path);
    }
    return image;
}

} // namespace

FrameImage ReadFrameImage(const std::string& path) {
    Imaging imaging;
    const std::unique_ptr<ImageSource> source = OpenImage(imaging, path, Purpose::Frame);
    CheckFitsInMemory(*source, FRAME_BYTES_PER_PIXEL, path);
    return ReadFramePixels(*source);
}

ByteImage ReadByteImage(const std::string& path, int width, int height) {
    Imaging imaging;
    const std::unique_ptr<ImageSource> source = OpenImage(imaging, path, Purpose::Mask);
    if (width >= 0 && (source->width != static_cast<UINT>(width) ||
                       source->height != static_cast<UINT>(height))) {
        Fail("'" + path + "' is " + std::to_string(source->width) + " x " +
             std::to_string(source->height) + " pixels, the frame " + std::to_string(width) +
             " x " + std::to_string(height));
    }
    CheckFitsInMemory(*source, BYTE_IMAGE_BYTES_PER_PIXEL, path);
    const std::vector<std::uint8_t> levels = MaskLevels(*source, path);
    return ReadMaskPixels(*source, levels, path);
}

namespace {

enum class ImageKind { None, Tiff, Png };

ImageKind KindOf(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return ImageKind::None;
    }
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (extension == "tif" || extension == "tiff") {
        return ImageKind::Tiff;
    }
    return extension == "png" ? ImageKind::Png : ImageKind::None;
}

// Writes `rows` (`rowBytes` each, in `wanted` pixel format) as one image.
void EncodePixels(const Imaging& imaging, const std::wstring& path, ImageKind kind, int width,
                  int height, const WICPixelFormatGUID& wanted, UINT rowBytes,
                  std::vector<BYTE>& rows) {
    const std::string what = "cannot write the image";
    ComRef<IWICStream> stream;
    Check(imaging.Factory()->CreateStream(stream.Out()), what);
    Check(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE), what);
    ComRef<IWICBitmapEncoder> encoder;
    Check(imaging.Factory()->CreateEncoder(kind == ImageKind::Tiff ? GUID_ContainerFormatTiff
                                                                   : GUID_ContainerFormatPng,
                                           nullptr, encoder.Out()),
          what);
    Check(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), what);
    ComRef<IWICBitmapFrameEncode> frame;
    Check(encoder->CreateNewFrame(frame.Out(), nullptr), what);
    Check(frame->Initialize(nullptr), what);
    Check(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)), what);
    WICPixelFormatGUID format = wanted;
    Check(frame->SetPixelFormat(&format), what);
    if (format != wanted) {
        Fail("the imaging component cannot write this pixel format");
    }
    Check(frame->WritePixels(static_cast<UINT>(height), rowBytes, static_cast<UINT>(rows.size()),
                             rows.data()),
          what);
    Check(frame->Commit(), what);
    Check(encoder->Commit(), what);
}

void Encode(const Imaging& imaging, const std::wstring& path, ImageKind kind,
            const FrameImage& image) {
    const auto width = static_cast<UINT>(image.width);
    if (kind == ImageKind::Tiff) {
        // Exactly the frame's values, 16 bits a sample, in R, G, B, A order.
        static_assert(sizeof(BMM_Color_64) == 4 * sizeof(std::uint16_t));
        std::vector<BYTE> bytes(image.pixels.size() * 8);
        std::memcpy(bytes.data(), image.pixels.data(), bytes.size());
        EncodePixels(imaging, path, kind, image.width, image.height, GUID_WICPixelFormat64bppRGBA,
                     width * 8, bytes);
        return;
    }
    // For viewing: each channel's high byte, in the encoder's B, G, R, A order.
    std::vector<BYTE> bytes(image.pixels.size() * 4);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const BMM_Color_64& pixel = image.pixels[i];
        bytes[i * 4 + 0] = static_cast<std::uint8_t>(pixel.b >> 8);
        bytes[i * 4 + 1] = static_cast<std::uint8_t>(pixel.g >> 8);
        bytes[i * 4 + 2] = static_cast<std::uint8_t>(pixel.r >> 8);
        bytes[i * 4 + 3] = static_cast<std::uint8_t>(pixel.a >> 8);
    }
    EncodePixels(imaging, path, kind, image.width, image.height, GUID_WICPixelFormat32bppBGRA,
                 width * 4, bytes);
}

} // namespace

bool IsWritableImagePath(const std::string& path) {
    return KindOf(path) != ImageKind::None;
}

FileWrite FrameImageWrite(const std::string& path, const FrameImage& image) {
    const ImageKind kind = KindOf(path);
    if (kind == ImageKind::None) {
        throw HostError(EXIT_USAGE, "'" + path + "' must end in .tif, .tiff or .png");
    }
    return FileWrite{path, [path, kind, &image](const std::string& temporary) {
                         try {
                             Imaging imaging;
                             Encode(imaging, Wide(temporary), kind, image);
                         } catch (const HostError& error) {
                             Fail(std::string(error.what()) + " '" + path + "'");
                         }
                     }};
}

FileWrite ByteImageWrite(const std::string& path, const ByteImage& image) {
    const ImageKind kind = KindOf(path);
    if (kind == ImageKind::None) {
        throw HostError(EXIT_USAGE, "'" + path + "' must end in .tif, .tiff or .png");
    }
    return FileWrite{path, [path, kind, &image](const std::string& temporary) {
                         try {
                             Imaging imaging;
                             std::vector<BYTE> bytes(image.bytes.begin(), image.bytes.end());
                             EncodePixels(imaging, Wide(temporary), kind, image.width, image.height,
                                          GUID_WICPixelFormat8bppGray,
                                          static_cast<UINT>(image.width), bytes);
                         } catch (const HostError& error) {
                             Fail(std::string(error.what()) + " '" + path + "'");
                         }
                     }};
}

void WriteFrameImage(const std::string& path, const FrameImage& image) {
    ReplaceWithCompleteFiles({FrameImageWrite(path, image)});
}
