// Writing frames and byte images through the imaging component.

#include "host/image_io.h"

#include "host/atomic_file.h"
#include "host/host_error.h"
#include "host/imaging.h"
#include "host/memory_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using imageio::Check;
using imageio::ComRef;
using imageio::Fail;
using imageio::Imaging;

namespace {

enum class ImageKind { None, Tiff, Png };

// Only a dot after the last slash or backslash starts an extension, so "out.v1\frame" gives None;
// ASCII letters are lowered so "A.TIFF" gives Tiff.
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

// Encodes `rows` (`rowBytes` each, in `wanted` pixel format) as one image
// into `stream`.
void EncodePixels(const Imaging& imaging, IStream* stream, ImageKind kind, int width, int height,
                  const WICPixelFormatGUID& wanted, UINT rowBytes, std::vector<BYTE>& rows) {
    const std::string what = "cannot write the image";
    ComRef<IWICBitmapEncoder> encoder;
    // TIFF paths get the TIFF container and any other kind PNG; ImageWrite refuses None before
    // encoding starts.
    Check(imaging.Factory()->CreateEncoder(kind == ImageKind::Tiff ? GUID_ContainerFormatTiff
                                                                   : GUID_ContainerFormatPng,
                                           nullptr, encoder.Out()),
          what);
    Check(encoder->Initialize(stream, WICBitmapEncoderNoCache), what);
    ComRef<IWICBitmapFrameEncode> frame;
    Check(encoder->CreateNewFrame(frame.Out(), nullptr), what);
    Check(frame->Initialize(nullptr), what);
    Check(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)), what);
    WICPixelFormatGUID format = wanted;
    // The encoder may replace the format with the nearest one it supports.
    Check(frame->SetPixelFormat(&format), what);
    // A changed format would make the encoder misread the rows, so the write fails instead.
    if (format != wanted) {
        Fail("the imaging component cannot write this pixel format");
    }
    // The whole image goes in one call: height lines of rowBytes each, from a buffer of
    // rows.size() bytes.
    Check(frame->WritePixels(static_cast<UINT>(height), rowBytes, static_cast<UINT>(rows.size()),
                             rows.data()),
          what);
    // The frame is committed before the encoder, whose commit finishes the file in the stream.
    Check(frame->Commit(), what);
    Check(encoder->Commit(), what);
}

void Encode(const Imaging& imaging, IStream* stream, ImageKind kind, const FrameImage& image) {
    const auto width = static_cast<UINT>(image.width);
    if (kind == ImageKind::Tiff) {
        // Exactly the frame's values, 16 bits a sample, in R, G, B, A order.
        static_assert(sizeof(BMM_Color_64) == 4 * sizeof(std::uint16_t));
        // Eight bytes a pixel, copied as they lie in memory; the static_assert ties this to
        // BMM_Color_64 holding exactly four samples. A 100-pixel row is 800 bytes.
        std::vector<BYTE> bytes(image.pixels.size() * 8);
        std::memcpy(bytes.data(), image.pixels.data(), bytes.size());
        EncodePixels(imaging, stream, kind, image.width, image.height, GUID_WICPixelFormat64bppRGBA,
                     width * 8, bytes);
        return;
    }
    // For viewing: each channel's high byte, in the encoder's B, G, R, A order.
    std::vector<BYTE> bytes(image.pixels.size() * 4);
    // Keeping only the high byte maps 65535 to 255 and 256 to 1.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const BMM_Color_64& pixel = image.pixels[i];
        bytes[i * 4 + 0] = static_cast<std::uint8_t>(pixel.b >> 8);
        bytes[i * 4 + 1] = static_cast<std::uint8_t>(pixel.g >> 8);
        bytes[i * 4 + 2] = static_cast<std::uint8_t>(pixel.r >> 8);
        bytes[i * 4 + 3] = static_cast<std::uint8_t>(pixel.a >> 8);
    }
    EncodePixels(imaging, stream, kind, image.width, image.height, GUID_WICPixelFormat32bppBGRA,
                 width * 4, bytes);
}

} // namespace

// Only .tif and .tiff paths keep 16 bits a channel; PNG frames are written with 8.
bool IsSixteenBitImagePath(const std::string& path) {
    return KindOf(path) == ImageKind::Tiff;
}

bool IsWritableImagePath(const std::string& path) {
    return KindOf(path) != ImageKind::None;
}

namespace {

// A file write that encodes with `encode(imaging, stream, kind)` into
// memory, its failures naming the file it was for, and then writes the
// encoded bytes to the file in one go. `expected` is the file's likely size.
template <typename Encoder>
FileWrite ImageWrite(const std::string& path, std::size_t expected, Encoder encode) {
    // The extension is checked before the FileWrite is made, so a bad one fails as a usage error
    // before any encoding.
    const ImageKind kind = KindOf(path);
    if (kind == ImageKind::None) {
        throw HostError(EXIT_USAGE, "'" + path + "' must end in .tif, .tiff or .png");
    }
    // The lambda captures path, kind, expected and encode by value, so it can run after ImageWrite
    // returns. The encoders passed here capture the image by reference, so the image must outlive
    // the FileWrite until it runs.
    return FileWrite{path, [path, kind, expected, encode](FileSink& file) {
                         MemoryStream encoded(expected);
                         try {
                             // COM and the factory live only for this one encode.
                             Imaging imaging;
                             encode(imaging, &encoded, kind);
                         } catch (const HostError& error) {
                             // The message gains the path, so "cannot write the image" becomes
                             // "cannot write the image 'out.png'".
                             Fail(std::string(error.what()) + " '" + path + "'");
                         }
                         // Only a fully encoded image reaches the file, in one write.
                         file.Write(encoded.Data(), encoded.Size());
                     }};
}

// Room for the pixels and the headers around them.
std::size_t ExpectedSize(std::size_t pixels, std::size_t bytesPerPixel) {
    // A 1920 by 1080 TIFF frame: 2,073,600 pixels times 8 plus 4096 reserves 16,592,896 bytes.
    return pixels * bytesPerPixel + 4096;
}

} // namespace

FileWrite FrameImageWrite(const std::string& path, const FrameImage& image) {
    const std::size_t expected =
        ExpectedSize(image.pixels.size(), KindOf(path) == ImageKind::Tiff ? 8 : 4);
    return ImageWrite(path, expected,
                      [&image](const Imaging& imaging, IStream* stream, ImageKind kind) {
                          Encode(imaging, stream, kind, image);
                      });
}

FileWrite ByteImageWrite(const std::string& path, const ByteImage& image) {
    return ImageWrite(path, ExpectedSize(image.bytes.size(), 1),
                      [&image](const Imaging& imaging, IStream* stream, ImageKind kind) {
                          // Copied into a mutable BYTE vector for EncodePixels; the stride is the
                          // width, one byte a pixel.
                          std::vector<BYTE> bytes(image.bytes.begin(), image.bytes.end());
                          EncodePixels(imaging, stream, kind, image.width, image.height,
                                       GUID_WICPixelFormat8bppGray, static_cast<UINT>(image.width),
                                       bytes);
                      });
}

void WriteFrameImage(const std::string& path, const FrameImage& image) {
    ReplaceWithCompleteFiles({FrameImageWrite(path, image)});
}
