// Reading frames and masks from opened images.

#include "host/image_io.h"

#include "host/image_rows.h"
#include "host/imaging.h"
#include "host/wic_source.h"

#include <cstdint>
#include <memory>
#include <string>

using imageio::CheckFitsInMemory;
using imageio::Fail;
using imageio::ImageSource;
using imageio::Imaging;
using imageio::OpenImage;
using imageio::Purpose;

namespace {

// Bytes per pixel while a frame is read (image, the host's bitmap and the
// glowed copy, with room to spare) and while a byte image is.
constexpr std::uint64_t FRAME_BYTES_PER_PIXEL = 40;
constexpr std::uint64_t BYTE_IMAGE_BYTES_PER_PIXEL = 4;

} // namespace

FrameImage ReadFrameImage(const std::string& path) {
    Imaging imaging;
    const std::unique_ptr<ImageSource> source = OpenImage(imaging, path, Purpose::Frame);
    CheckFitsInMemory(*source, FRAME_BYTES_PER_PIXEL, path);
    return imageio::ReadFramePixels(*source);
}

ByteImage ReadByteImage(const std::string& path, int width, int height) {
    Imaging imaging;
    const std::unique_ptr<ImageSource> source = OpenImage(imaging, path, Purpose::Mask);
    if (width >= 0 && (source->width != static_cast<std::uint32_t>(width) ||
                       source->height != static_cast<std::uint32_t>(height))) {
        Fail("'" + path + "' is " + std::to_string(source->width) + " x " +
             std::to_string(source->height) + " pixels, the frame " + std::to_string(width) +
             " x " + std::to_string(height));
    }
    CheckFitsInMemory(*source, BYTE_IMAGE_BYTES_PER_PIXEL, path);
    return imageio::ReadMaskPixels(*source, path);
}
