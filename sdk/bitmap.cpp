/*
 * Keeps a frame's pixels in one row-major vector and its extra byte channels in a map keyed by
 * identifier, while Bitmap owns an optional PixelStorage and forwards writes to it. Reads and
 * writes each count their calls, check the run against the frame, then copy the pixels. A read can
 * also be made to fail on purpose through a test predicate set with FailReadsWhen.
 */
#include "bitmap.h"

#include <algorithm>
#include <cstddef>

PixelStorage::PixelStorage(std::uint16_t width, std::uint16_t height)
    : width_(width), height_(height), pixels_(std::size_t{width} * height, BMM_Color_64{}) {}

// The run must lie inside one row. With width 10, x=8 count=2 passes and x=8 count=3 fails, and
// x=10 passes only with count 0.
bool PixelStorage::RunInside(int x, int y, int count) const {
    return x >= 0 && y >= 0 && count >= 0 && y < height_ && x <= width_ && count <= width_ - x;
}

int PixelStorage::ReadPixels(int x, int y, int count, BMM_Color_64* destination) {
    // The call is counted before any check, so rejected and failed reads count too.
    ++counts_.readCalls;
    if (!RunInside(x, y, count) || destination == nullptr) {
        return 0;
    }
    if (readFailure_ && readFailure_(x, y, count)) {
        return 0;
    }
    const BMM_Color_64* first = pixels_.data() + (std::ptrdiff_t{y} * width_ + x);
    if (count == 1) {
        *destination = *first; // the common case: one pixel at a time
    } else {
        std::copy(first, first + count, destination);
    }
    return 1;
}

int PixelStorage::WritePixels(int x, int y, int count, const BMM_Color_64* source) {
    ++counts_.writeCalls;
    if (!RunInside(x, y, count) || source == nullptr) {
        return 0;
    }
    BMM_Color_64* first = pixels_.data() + (std::ptrdiff_t{y} * width_ + x);
    if (count == 1) {
        *first = *source;
    } else {
        std::copy(source, source + count, first);
    }
    return 1;
}

std::uint8_t* PixelStorage::Channel(std::uint32_t id, std::uint32_t& type) {
    const auto found = channels_.find(id);
    if (found == channels_.end()) {
        return nullptr;
    }
    type = found->second.type;
    return found->second.bytes.data();
}

std::uint8_t* PixelStorage::AddChannel(std::uint32_t id, std::uint32_t type, int bytesPerPixel) {
    const std::size_t size =
        std::size_t{width_} * height_ * static_cast<std::size_t>(bytesPerPixel);
    ChannelData& channel = channels_[id];
    channel.type = type;
    // Re-adding an id replaces that channel's bytes with zeros. A 0 x 0 frame still gets one byte,
    // so the pointer returned is never null.
    channel.bytes.assign(std::max<std::size_t>(size, 1), 0);
    return channel.bytes.data();
}

void PixelStorage::FailReadsWhen(std::function<bool(int, int, int)> failure) {
    readFailure_ = std::move(failure);
}

Bitmap::Bitmap(std::uint16_t width, std::uint16_t height)
    : storage_(std::make_unique<PixelStorage>(width, height)) {}

int Bitmap::PutPixels(int x, int y, int count, const BMM_Color_64* pixels) {
    return storage_ ? storage_->WritePixels(x, y, count, pixels) : 0;
}
