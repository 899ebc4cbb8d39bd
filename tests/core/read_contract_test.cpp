// What the two render paths ask of the host's pixel storage. The per-pixel
// path reads a row whole and then every pixel that a splat reaches on its
// own; the fast path reads each row whole only. They agree whenever a row
// that reads whole also reads pixel by pixel, and these tests pin both sides
// of that contract.

#include "core/image_filter_glow.h"
#include "core/render_constants.h"
#include "support/fake_scene.h"
#include "support/recording_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr int WIDTH = 24;
constexpr int HEIGHT = 16;

// The pixel whose single reads fail in the storages below.
constexpr int ODD_X = 10;
constexpr int ODD_Y = 6;

using ReadFailure = std::function<bool(int x, int y, int count)>;

std::vector<BMM_Color_64> Render(glow::RenderPath path, const ReadFailure& failure) {
    Bitmap frame(WIDTH, HEIGHT);
    frame.Storage()->AddChannel(MTL_EFFECTS_CHANNEL_ID, 0, 1);
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const BMM_Color_64 pixel{static_cast<std::uint16_t>(x * 900), 8000,
                                     static_cast<std::uint16_t>(y * 1500), 65535};
            frame.PutPixels(x, y, 1, &pixel);
        }
    }
    // Two particles whose glow reaches the odd pixel, from the row above it
    // and from its own row.
    LifeImage life(WIDTH, HEIGHT);
    life.Set(8, 4, 200);
    life.Set(13, 6, 90);
    FakeCore core;
    core.AddEffect(RENDERER_CLASS_NAME, &life);

    ImageFilter_Glow filter;
    filter.Settings().birthSize = filter.Settings().deathSize = 7;
    filter.Settings().birthStrength = filter.Settings().deathStrength = 3.0f;
    filter.SetRenderOptions({.path = path, .threads = 1});
    filter.SetSource(&frame);
    frame.Storage()->FailReadsWhen(failure);
    RecordingWindow window;
    EXPECT_EQ(filter.Render(window.Handle()), 1);
    frame.Storage()->FailReadsWhen(nullptr);

    std::vector<BMM_Color_64> pixels(WIDTH * HEIGHT);
    for (int y = 0; y < HEIGHT; ++y) {
        frame.Storage()->ReadPixels(0, y, WIDTH, pixels.data() + y * WIDTH);
    }
    return pixels;
}

// Storages that keep the contract: whenever a row reads whole, its pixels
// read one by one. Single reads may still fail in rows that do not read
// whole; both paths then leave those pixels alone the same way.
struct HonestStorage {
    const char* name;
    ReadFailure failure;
};

class ReadContractKept : public testing::TestWithParam<HonestStorage> {};

TEST_P(ReadContractKept, BothPathsChangeTheFrameAlike) {
    const ReadFailure& failure = GetParam().failure;
    EXPECT_EQ(Render(glow::RenderPath::Fast, failure), Render(glow::RenderPath::PerPixel, failure));
}

INSTANTIATE_TEST_SUITE_P(
    Storages, ReadContractKept,
    testing::Values(HonestStorage{"EveryReadSucceeds", nullptr},
                    HonestStorage{
                        "RowsFromTheOddOneOnFailWhole",
                        [](int, int y, int count) { return y >= ODD_Y && count == WIDTH; }},
                    HonestStorage{"RowsFromTheOddOneOnFailWholeAndPixelByPixel",
                                  [](int, int y, int) { return y >= ODD_Y; }},
                    HonestStorage{"TheRowBelowTheOddOneFailsPixelByPixelToo",
                                  [](int, int y, int) { return y >= ODD_Y + 1; }}),
    [](const testing::TestParamInfo<HonestStorage>& storage) { return storage.param.name; });

// A storage that breaks the contract: the odd pixel fails on its own while
// its row reads whole. The per-pixel path leaves that one pixel as it was;
// the fast path, which never reads it on its own, glows it with its row. The
// paths differ there and nowhere else, which is why the contract is part of
// what a host must give.
TEST(ReadContractBroken, OnlyThePixelThatFailsAloneDiffers) {
    const ReadFailure oddPixelAlone = [](int x, int y, int count) {
        return count == 1 && x == ODD_X && y == ODD_Y;
    };
    const std::vector<BMM_Color_64> perPixel = Render(glow::RenderPath::PerPixel, oddPixelAlone);
    const std::vector<BMM_Color_64> fast = Render(glow::RenderPath::Fast, oddPixelAlone);
    const std::vector<BMM_Color_64> untouched = Render(glow::RenderPath::PerPixel, nullptr);

    const std::size_t odd = ODD_Y * WIDTH + ODD_X;
    const BMM_Color_64 before{ODD_X * 900, 8000, ODD_Y * 1500, 65535};
    EXPECT_EQ(perPixel[odd], before);
    EXPECT_EQ(fast[odd], untouched[odd]);
    EXPECT_NE(fast[odd], before) << "the particles' glow must reach the odd pixel";
    for (std::size_t i = 0; i < fast.size(); ++i) {
        if (i != odd) {
            ASSERT_EQ(fast[i], perPixel[i]) << "pixel " << i % WIDTH << ", " << i / WIDTH;
        }
    }
}

} // namespace
