#pragma once

#include "sdk/sdk_api.h"

#include "bmm_color.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// Host channel identifiers of the extra per-pixel channels that a frame can carry.
constexpr std::uint32_t CHANNEL_ID_OBJECT = 1;
constexpr std::uint32_t CHANNEL_ID_MTL_EFFECTS = 2;

// The pixels of a frame, row-major, with the extra channels that the host
// rendered alongside them.
class HOSTSDK_API PixelStorage {
  public:
    PixelStorage(std::uint16_t width, std::uint16_t height);

    std::uint16_t Width() const { return width_; }
    std::uint16_t Height() const { return height_; }

    // Reads `count` pixels of row y from column x on. 1 on success, 0 when the
    // run leaves the frame or a test has made the read fail.
    int ReadPixels(int x, int y, int count, BMM_Color_64* destination);
    int WritePixels(int x, int y, int count, const BMM_Color_64* source);

    // The bytes of a channel, or null when the frame does not carry it.
    // `type` receives the channel's type.
    std::uint8_t* Channel(std::uint32_t id, std::uint32_t& type);
    // Adds a zero-filled channel of `bytesPerPixel` bytes per pixel.
    std::uint8_t* AddChannel(std::uint32_t id, std::uint32_t type, int bytesPerPixel);

    // Makes every read fail for which `failure(x, y, count)` is true.
    void FailReadsWhen(std::function<bool(int x, int y, int count)> failure);

    struct AccessCounts {
        std::uint64_t readCalls = 0;
        std::uint64_t writeCalls = 0;
    };
    const AccessCounts& Counts() const { return counts_; }

  private:
    bool RunInside(int x, int y, int count) const;

    struct ChannelData {
        std::uint32_t type;
        std::vector<std::uint8_t> bytes;
    };

    std::uint16_t width_;
    std::uint16_t height_;
    std::vector<BMM_Color_64> pixels_;
    std::map<std::uint32_t, ChannelData> channels_;
    std::function<bool(int, int, int)> readFailure_;
    AccessCounts counts_;
};

// A frame as the host hands it to a filter. A bitmap may have no pixel
// storage; it then has no pixels and counts as 0 x 0.
class HOSTSDK_API Bitmap {
  public:
    Bitmap() = default;
    Bitmap(std::uint16_t width, std::uint16_t height);

    PixelStorage* Storage() { return storage_.get(); }
    std::uint16_t Width() const { return storage_ ? storage_->Width() : 0; }
    std::uint16_t Height() const { return storage_ ? storage_->Height() : 0; }

    int PutPixels(int x, int y, int count, const BMM_Color_64* pixels);

  private:
    std::unique_ptr<PixelStorage> storage_;
};
