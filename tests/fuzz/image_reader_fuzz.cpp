// libFuzzer target of the image readers: the input opened as a TIFF and every
// row read as a frame and as a mask. A reader may refuse the input with an
// input error, never crash, hang or trip a sanitizer; no strip may decode to
// more than the bound of its compression (the refusal that says a strip
// "can hold" less than it gave); and when both reads succeed, each mask byte
// is the frame's red channel narrowed to 8 bits, as the two conversions
// promise.

#include "host/byte_source.h"
#include "host/host_error.h"
#include "host/image_rows.h"
#include "host/tiff_strips.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace {

// An input error is the readers' answer to a bad file; anything else, or a
// strip that decoded past its compression's bound, is a finding.
void CheckRefusal(const HostError& error) {
    const std::string message = error.what();
    if (error.Code() != EXIT_BAD_INPUT || message.find("can hold") != std::string::npos) {
        std::fprintf(stderr, "finding: exit %d, %s\n", error.Code(), message.c_str());
        std::abort();
    }
}

// Keeps one input to milliseconds and megabytes under the sanitizers: a
// larger image that the readers accept is taken as read.
constexpr std::uint64_t MAX_FUZZ_PIXELS = std::uint64_t{1} << 20;

std::unique_ptr<imageio::ImageSource> Open(std::span<const std::uint8_t> input) {
    std::unique_ptr<imageio::ImageSource> source =
        imageio::OpenTiffStrips(std::make_unique<imageio::MemoryBytes>(input), "fuzz.tif");
    if (std::uint64_t{source->width} * source->height > MAX_FUZZ_PIXELS) {
        return nullptr;
    }
    return source;
}

std::optional<FrameImage> ReadFrame(std::span<const std::uint8_t> input) {
    try {
        if (const auto source = Open(input)) {
            return imageio::ReadFramePixels(*source);
        }
    } catch (const HostError& error) {
        CheckRefusal(error);
    }
    return std::nullopt;
}

std::optional<ByteImage> ReadMask(std::span<const std::uint8_t> input) {
    try {
        if (const auto source = Open(input)) {
            return imageio::ReadMaskPixels(*source, "fuzz.tif");
        }
    } catch (const HostError& error) {
        CheckRefusal(error);
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const std::optional<FrameImage> frame = ReadFrame(input);
    const std::optional<ByteImage> mask = ReadMask(input);
    if (!frame || !mask) {
        return 0;
    }
    const std::size_t pixels =
        static_cast<std::size_t>(frame->width) * static_cast<std::size_t>(frame->height);
    if (mask->width != frame->width || mask->height != frame->height ||
        frame->pixels.size() != pixels || mask->bytes.size() != pixels) {
        std::fprintf(stderr, "frame and mask of different sizes\n");
        std::abort();
    }
    for (std::size_t i = 0; i < pixels; ++i) {
        if (mask->bytes[i] != (frame->pixels[i].r + 128u) / 257u) {
            std::fprintf(stderr, "mask byte %zu is %u, the frame's red %u\n", i,
                         unsigned{mask->bytes[i]}, unsigned{frame->pixels[i].r});
            std::abort();
        }
    }
    return 0;
}
