#include "host/image_io.h"

#include "host/atomic_file.h"
#include "host/host_error.h"

#include "sdk/win32.h"

// After windows.h, which it builds on.
#include <wincodec.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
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

[[noreturn]] void Fail(const std::string& message) {
    throw HostError(EXIT_BAD_INPUT, message);
}

void Check(HRESULT result, const std::string& message) {
    if (FAILED(result)) {
        Fail(message);
    }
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

// The first frame of an image file, with its size and pixel format.
struct DecodedFrame {
    ComRef<IWICBitmapDecoder> decoder;
    ComRef<IWICBitmapFrameDecode> frame;
    UINT width = 0;
    UINT height = 0;
    WICPixelFormatGUID format{};
};

void Decode(const Imaging& imaging, const std::string& path, DecodedFrame& decoded) {
    const std::string what = "cannot read image '" + path + "'";
    Check(imaging.Factory()->CreateDecoderFromFilename(Wide(path).c_str(), nullptr, GENERIC_READ,
                                                       WICDecodeMetadataCacheOnDemand,
                                                       decoded.decoder.Out()),
          what);
    GUID container{};
    Check(decoded.decoder->GetContainerFormat(&container), what);
    if (container != GUID_ContainerFormatPng && container != GUID_ContainerFormatTiff) {
        Fail("'" + path + "' is neither a PNG nor a TIFF image");
    }
    Check(decoded.decoder->GetFrame(0, decoded.frame.Out()), what);
    Check(decoded.frame->GetSize(&decoded.width, &decoded.height), what);
    Check(decoded.frame->GetPixelFormat(&decoded.format), what);
    if (decoded.width > 65535 || decoded.height > 65535) {
        Fail("'" + path + "' is larger than 65535 pixels on a side");
    }
}

// Refuses, before any pixel is decoded, an image whose claimed size needs
// more memory than the machine has free, at `bytesPerPixel` while it is read
// and glowed; the header alone can claim any size.
void CheckFitsInMemory(const DecodedFrame& decoded, std::uint64_t bytesPerPixel,
                       const std::string& path) {
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    const std::uint64_t needed = std::uint64_t{decoded.width} * decoded.height * bytesPerPixel;
    if (GlobalMemoryStatusEx(&memory) != 0 && needed > memory.ullAvailPhys) {
        Fail("'" + path + "' is " + std::to_string(decoded.width) + " x " +
             std::to_string(decoded.height) +
             " pixels, more than this machine's free memory holds");
    }
}

// Bytes per pixel while a frame is read (samples, image, the host's bitmap
// and the glowed copy) and while a byte image is.
constexpr std::uint64_t FRAME_BYTES_PER_PIXEL = 40;
constexpr std::uint64_t BYTE_IMAGE_BYTES_PER_PIXEL = 4;

template <typename Sample>
std::vector<Sample> CopySamples(IWICBitmapSource* source, UINT width, UINT height,
                                UINT samplesPerPixel, const std::string& path) {
    const UINT stride = width * samplesPerPixel * sizeof(Sample);
    std::vector<Sample> samples(std::size_t{width} * height * samplesPerPixel);
    Check(source->CopyPixels(nullptr, stride, static_cast<UINT>(samples.size() * sizeof(Sample)),
                             reinterpret_cast<BYTE*>(samples.data())),
          "cannot read the pixels of '" + path + "'");
    return samples;
}

// How a decoded pixel format maps to 16-bit RGBA when its samples are 16 bits.
struct SixteenBitLayout {
    const GUID* format;
    UINT samples;
    int red, green, blue, alpha; // sample index, −1 for none (alpha: full)
};

constexpr SixteenBitLayout SIXTEEN_BIT_LAYOUTS[] = {
    {&GUID_WICPixelFormat64bppRGBA, 4, 0, 1, 2, 3},
    {&GUID_WICPixelFormat64bppBGRA, 4, 2, 1, 0, 3},
    {&GUID_WICPixelFormat64bppPRGBA, 4, 0, 1, 2, 3},
    {&GUID_WICPixelFormat48bppRGB, 3, 0, 1, 2, -1},
    {&GUID_WICPixelFormat48bppBGR, 3, 2, 1, 0, -1},
    {&GUID_WICPixelFormat16bppGray, 1, 0, 0, 0, -1},
};

} // namespace

FrameImage ReadFrameImage(const std::string& path) {
    Imaging imaging;
    DecodedFrame decoded;
    Decode(imaging, path, decoded);
    CheckFitsInMemory(decoded, FRAME_BYTES_PER_PIXEL, path);

    FrameImage image;
    image.width = static_cast<int>(decoded.width);
    image.height = static_cast<int>(decoded.height);
    image.pixels.resize(std::size_t{decoded.width} * decoded.height);

    for (const SixteenBitLayout& layout : SIXTEEN_BIT_LAYOUTS) {
        if (decoded.format != *layout.format) {
            continue;
        }
        const std::vector<std::uint16_t> samples = CopySamples<std::uint16_t>(
            decoded.frame.Get(), decoded.width, decoded.height, layout.samples, path);
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            const std::uint16_t* pixel = samples.data() + i * layout.samples;
            image.pixels[i] =
                BMM_Color_64{pixel[layout.red], pixel[layout.green], pixel[layout.blue],
                             layout.alpha >= 0 ? pixel[layout.alpha] : std::uint16_t{65535}};
        }
        return image;
    }

    // Every other format, 8 bits or fewer per sample, goes through the
    // imaging component's converter.
    ComRef<IWICFormatConverter> converter;
    Check(imaging.Factory()->CreateFormatConverter(converter.Out()),
          "cannot convert '" + path + "'");
    Check(converter->Initialize(decoded.frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                WICBitmapDitherTypeNone, nullptr, 0.0, WICBitmapPaletteTypeCustom),
          "cannot convert the pixels of '" + path + "'");
    const std::vector<std::uint8_t> samples =
        CopySamples<std::uint8_t>(converter.Get(), decoded.width, decoded.height, 4, path);
    const auto widen = [](std::uint8_t value) { return static_cast<std::uint16_t>(value * 257); };
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const std::uint8_t* pixel = samples.data() + i * 4;
        image.pixels[i] =
            BMM_Color_64{widen(pixel[2]), widen(pixel[1]), widen(pixel[0]), widen(pixel[3])};
    }
    return image;
}

ByteImage ReadByteImage(const std::string& path, int width, int height) {
    Imaging imaging;
    DecodedFrame decoded;
    Decode(imaging, path, decoded);
    if (width >= 0 && (decoded.width != static_cast<UINT>(width) ||
                       decoded.height != static_cast<UINT>(height))) {
        Fail("'" + path + "' is " + std::to_string(decoded.width) + " x " +
             std::to_string(decoded.height) + " pixels, the frame " + std::to_string(width) +
             " x " + std::to_string(height));
    }
    CheckFitsInMemory(decoded, BYTE_IMAGE_BYTES_PER_PIXEL, path);
    if (decoded.format != GUID_WICPixelFormat8bppGray) {
        Fail("'" + path + "' is not an 8-bit single-channel image");
    }
    ByteImage image;
    image.width = static_cast<int>(decoded.width);
    image.height = static_cast<int>(decoded.height);
    image.bytes =
        CopySamples<std::uint8_t>(decoded.frame.Get(), decoded.width, decoded.height, 1, path);
    return image;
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
