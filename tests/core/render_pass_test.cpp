/*
 * Tests the full glow render pass, checked against reference splats on both render paths. The pass
 * finds the particle renderer among the scene's effects, takes its life rows, and walks the frame
 * row by row. Each row sends a progress message and an abort query, then splats every particle
 * pixel whose material-effects channel byte equals the chosen channel. RenderFixture holds a grey
 * frame with that channel, a life image, a fake core and a recording window. Splatted replays the
 * expected splats on a fresh grey frame, so results compare pixel for pixel.
 */
#include "core/image_filter_glow.h"
#include "core/render_constants.h"
#include "core/row_buffer.h"
#include "sdk/assert_report.h"
#include "sdk/max_heap.h"
#include "support/fake_scene.h"
#include "support/recording_window.h"

#include <gtest/gtest.h>

#include <string>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// 16-bit sizes, widened to size_t wherever they are multiplied.
constexpr std::uint16_t W = 16;
constexpr std::uint16_t H = 12;
// Alpha is grey too, so a splat's source is this colour unchanged in all four channels.
constexpr BMM_Color_64 GREY{20000, 20000, 20000, 20000};

std::vector<BMM_Color_64> Pixels(Bitmap& bitmap) {
    std::vector<BMM_Color_64> pixels(std::size_t{bitmap.Width()} * bitmap.Height());
    // One pixel at a time, so that whole-row read failures set up by a test
    // do not touch this look at the result.
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            // The index is built in size_t so that y × width cannot overflow int.
            bitmap.Storage()->ReadPixels(x, y, 1,
                                         &pixels[std::size_t(y) * bitmap.Width() + std::size_t(x)]);
        }
    }
    return pixels;
}

// The material-effects channel is added, so that every pixel's channel byte starts at 0, which is
// the default chosen channel.
Bitmap GreyFrame(std::uint16_t width, std::uint16_t height) {
    Bitmap frame(width, height);
    frame.Storage()->AddChannel(MTL_EFFECTS_CHANNEL_ID, 0, 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            frame.PutPixels(x, y, 1, &GREY);
        }
    }
    return frame;
}

// A grey frame with its material-effects channel, a scene with one particle
// renderer effect, and a progress window.
class RenderFixture : public testing::Test {
  protected:
    // filter_ is declared last, so it is built after frame_ and can take frame_ as its source in
    // the body; AssertReports is cleared so that each test counts only its own reports.
    RenderFixture() : frame_(GreyFrame(W, H)), life_(W, H) {
        filter_.SetSource(&frame_);
        filter_.Settings().birthSize = 2;
        filter_.Settings().deathSize = 2;
        filter_.Settings().birthStrength = 5.0f;
        filter_.Settings().deathStrength = 5.0f;
        AssertReports::Clear();
    }

    // Registers an effect under the renderer class name with no flags, so the pass treats it as a
    // renderer; a null interface models an effect without the life buffer.
    FakeEffect& AddRenderer(ILifeBuffer* life) {
        return core_.AddEffect(RENDERER_CLASS_NAME, life);
    }

    // The channel is laid out row-major with width W; the type returned through the reference is
    // not used.
    void SetChannel(int x, int y, std::uint8_t value) {
        std::uint32_t type = 0;
        frame_.Storage()->Channel(MTL_EFFECTS_CHANNEL_ID, type)[y * W + x] = value;
    }

    int Render() { return filter_.Render(window_.Handle()); }

    // untouched_ was never given to the filter, so it serves as the frame before any render.
    bool FrameUnchanged() { return Pixels(frame_) == Pixels(untouched_); }

    // The frame that splatting `particles` one after another, each with the
    // colour given, would give.
    struct Splat {
        int x;
        int y;
        BMM_Color_64 source;
        float life;
    };
    // Splats run in order on one frame, so a later splat adds on top of earlier ones; its colour
    // comes from the given source, not from the frame.
    std::vector<BMM_Color_64> Splatted(const std::vector<Splat>& splats) {
        Bitmap expected = GreyFrame(W, H);
        ImageFilter_Glow reference;
        reference.SetSource(&expected);
        reference.Settings() = filter_.Settings();
        for (const Splat& s : splats) {
            reference.SplatGlow(s.x, s.y, s.source, s.life);
        }
        return Pixels(expected);
    }

    BMM_Color_64 At(int x, int y) {
        BMM_Color_64 pixel{};
        frame_.Storage()->ReadPixels(x, y, 1, &pixel);
        return pixel;
    }

    Bitmap frame_;
    Bitmap untouched_ = GreyFrame(W, H);
    LifeImage life_;
    FakeCore core_;
    RecordingWindow window_;
    ImageFilter_Glow filter_;
};

// The cases below hold for both render paths.
class RenderTest : public RenderFixture, public testing::WithParamInterface<glow::RenderPath> {
  protected:
    // Each instance sets only the path and leaves the other render options at their defaults.
    RenderTest() { filter_.SetRenderOptions({.path = GetParam()}); }
};

std::string NameOfPath(const testing::TestParamInfo<glow::RenderPath>& param) {
    return param.param == glow::RenderPath::Fast ? "Fast" : "PerPixel";
}

INSTANTIATE_TEST_SUITE_P(Paths, RenderTest,
                         testing::Values(glow::RenderPath::Fast, glow::RenderPath::PerPixel),
                         NameOfPath);

// Without a source the pass returns 0 before sending any message or querying the renderer; every
// other pass in these tests returns 1.
TEST_P(RenderTest, WithoutSourceBitmapReturnsZeroAndAsksNothing) {
    FakeEffect& renderer = AddRenderer(&life_);
    filter_.SetSource(nullptr);
    EXPECT_EQ(Render(), 0);
    EXPECT_TRUE(window_.Messages().empty());
    EXPECT_TRUE(renderer.Queries().empty());
}

TEST_P(RenderTest, GlowsEveryParticlePixelOfTheChosenChannel) {
    AddRenderer(&life_);
    life_.Set(3, 3, 255);
    life_.Set(10, 7, 128);
    EXPECT_EQ(Render(), 1);
    // A life byte of 128 reaches the splat as 128 / 255, and each splat takes the grey of its own
    // pixel as its source.
    EXPECT_EQ(Pixels(frame_), Splatted({{3, 3, GREY, 1.0f}, {10, 7, GREY, 128 / 255.0f}}));
}

struct NoGlowCase {
    const char* name;
    std::uint32_t flags;
    const char* className;
};

std::string NameOfNoGlowCase(const testing::TestParamInfo<NoGlowCase>& param) {
    return param.param.name;
}

class RenderFindsNoRenderer : public RenderFixture,
                              public testing::WithParamInterface<NoGlowCase> {};

TEST_P(RenderFindsNoRenderer, LeavesTheFrameAndSendsNothing) {
    life_.Set(3, 3, 200);
    // Each case is one effect that must not count as the renderer: the skip bit 0x20, alone or
    // with other flags, or a class name that differs by suffix, prefix, letter case or a missing
    // letter. No interface may be queried.
    FakeEffect& effect = core_.AddEffect(GetParam().className, &life_, GetParam().flags);
    EXPECT_EQ(Render(), 1);
    EXPECT_TRUE(FrameUnchanged());
    EXPECT_TRUE(window_.Messages().empty());
    EXPECT_TRUE(effect.Queries().empty());
}

INSTANTIATE_TEST_SUITE_P(Effects, RenderFindsNoRenderer,
                         testing::Values(NoGlowCase{"skipFlag", 0x20, "FlareVane Renderer"},
                                         NoGlowCase{"skipFlagAmongOthers", 0x21 | 0x400,
                                                    "FlareVane Renderer"},
                                         NoGlowCase{"prefixOnly", 0, "FlareVane Renderer 2"},
                                         NoGlowCase{"contains", 0, "The FlareVane Renderer"},
                                         NoGlowCase{"otherCase", 0, "flarevane renderer"},
                                         NoGlowCase{"shorter", 0, "FlareVane Render"}),
                         NameOfNoGlowCase);

TEST_P(RenderTest, SceneWithoutEffectsSendsNothing) {
    EXPECT_EQ(Render(), 1);
    EXPECT_TRUE(window_.Messages().empty());
}

// Fog without an interface and the flagged renderer are skipped; the two plain renderers match,
// and only the rows of the last one are splatted.
TEST_P(RenderTest, TheLastMatchingRendererSuppliesTheRows) {
    LifeImage later(W, H);
    life_.Set(3, 3, 255);
    later.Set(12, 8, 255);
    core_.AddEffect("Fog", nullptr);
    AddRenderer(&life_);
    core_.AddEffect("FlareVane Renderer", &later, 0x20); // skipped
    AddRenderer(&later);
    EXPECT_EQ(Render(), 1);
    EXPECT_EQ(Pixels(frame_), Splatted({{12, 8, GREY, 1.0f}}));
    EXPECT_EQ(life_.GetLifeRowsCalls(), 1); // every match is asked in turn
}

// The last match has no life buffer: exactly one assert report is made, and the rows of the
// earlier renderer are not used either.
TEST_P(RenderTest, ALaterRendererWithoutTheInterfaceReportsAndDrawsNothing) {
    life_.Set(3, 3, 255);
    AddRenderer(&life_);
    AddRenderer(nullptr);
    EXPECT_EQ(Render(), 1);
    ASSERT_EQ(AssertReports::Count(), 1);
    EXPECT_EQ(AssertReports::At(0).line, 987);
    EXPECT_STREQ(AssertReports::At(0).file, "GLOW");
    EXPECT_TRUE(FrameUnchanged());
    EXPECT_TRUE(window_.Messages().empty());
}

TEST_P(RenderTest, NamesThatCannotBeAllocatedMatchNoEffect) {
    // The class name and the renderer's name, each constructed and assigned:
    // without memory for any of them, "Fog" must not pass for the renderer.
    life_.Set(3, 3, 255);
    FakeEffect& fog = core_.AddEffect("Fog", &life_);
    // Four allocations fail in a row; the count is reset right after, so later tests allocate
    // normally.
    HostHeap::FailNextAllocations(4);
    EXPECT_EQ(Render(), 1);
    HostHeap::FailNextAllocations(0);
    EXPECT_TRUE(FrameUnchanged());
    EXPECT_TRUE(fog.Queries().empty());
}

// The last match withholds its rows, so the pass ends without glow and without a report, even
// though the first renderer had rows.
TEST_P(RenderTest, ALaterRendererWithoutRowsDrawsNothingThoughAnEarlierOneHadThem) {
    life_.Set(3, 3, 255);
    LifeImage withheld(W, H);
    withheld.WithholdRows();
    AddRenderer(&life_);
    AddRenderer(&withheld);
    EXPECT_EQ(Render(), 1);
    EXPECT_EQ(AssertReports::Count(), 0);
    EXPECT_TRUE(FrameUnchanged());
    EXPECT_TRUE(window_.Messages().empty());
}

TEST_P(RenderTest, RowsWithheldEndThePassWithoutAReport) {
    life_.Set(3, 3, 255);
    life_.WithholdRows();
    AddRenderer(&life_);
    EXPECT_EQ(Render(), 1);
    EXPECT_EQ(AssertReports::Count(), 0);
    EXPECT_TRUE(FrameUnchanged());
    EXPECT_TRUE(window_.Messages().empty());
}

TEST_P(RenderTest, FailedRowAllocationEndsThePass) {
    life_.Set(3, 3, 255);
    AddRenderer(&life_);
    glow::RenderOptions options = filter_.GetRenderOptions();
    // Every row allocation fails; the pass still returns 1, but it ends before the first progress
    // message.
    options.rowAllocator = [](std::size_t, std::size_t) -> void* { return nullptr; };
    filter_.SetRenderOptions(options);
    const int result = Render();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(FrameUnchanged());
    EXPECT_TRUE(window_.Messages().empty());
}

// One pair per row: progress with the row index as wParam and height − 1 as lParam, then the abort
// query.
std::vector<RecordingWindow::Message> ProgressThenAbortQuery(int rows, int height) {
    std::vector<RecordingWindow::Message> expected;
    for (int y = 0; y < rows; ++y) {
        expected.push_back({PROGRESS_MESSAGE, std::uintptr_t(y), height - 1});
        expected.push_back({CHECK_ABORT_MESSAGE, 0, 0});
    }
    return expected;
}

// The abort query's lParam is the flag's address: only whether it is set matters.
void ExpectMessages(const std::vector<RecordingWindow::Message>& actual,
                    const std::vector<RecordingWindow::Message>& expected) {
    // ASSERT stops the helper on a size mismatch, so the loop below never indexes past either
    // vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].message, expected[i].message) << i;
        EXPECT_EQ(actual[i].wParam, expected[i].wParam) << i;
        if (expected[i].message == CHECK_ABORT_MESSAGE) {
            EXPECT_NE(actual[i].lParam, 0) << i;
        } else {
            EXPECT_EQ(actual[i].lParam, expected[i].lParam) << i;
        }
    }
}

TEST_P(RenderTest, EachRowReportsProgressThenAsksWhetherToAbort) {
    AddRenderer(&life_);
    EXPECT_EQ(Render(), 1);
    ExpectMessages(window_.Messages(), ProgressThenAbortQuery(H, H));
}

// Row 5 sends its progress and abort query but is never read whole, so the abort is acted on
// before that row's work. Particles on rows 2 and 4 glow; those on rows 5 and 9 do not.
TEST_P(RenderTest, AbortAtRowFiveKeepsTheGlowOfRowsAbove) {
    life_.Set(4, 2, 255);
    life_.Set(4, 4, 255);
    life_.Set(4, 5, 255);
    life_.Set(4, 9, 255);
    AddRenderer(&life_);
    std::vector<int> rowsRead;
    // The predicate records whole-row reads only, so the single-pixel reads made by splats do not
    // appear in rowsRead.
    frame_.Storage()->FailReadsWhen([&](int, int y, int count) {
        if (count == W) {
            rowsRead.push_back(y);
        }
        return false;
    });
    window_.AbortAtRow(5);

    EXPECT_EQ(Render(), 1);
    ExpectMessages(window_.Messages(), ProgressThenAbortQuery(6, H));
    EXPECT_EQ(rowsRead, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Pixels(frame_), Splatted({{4, 2, GREY, 1.0f}, {4, 4, GREY, 1.0f}}));
}

// A failed whole-row read of row 5 ends the pass after that row's two messages, as an abort would;
// the particle on row 7 gets no glow.
TEST_P(RenderTest, FailedRowReadEndsThePassLikeAnAbort) {
    life_.Set(4, 2, 255);
    life_.Set(4, 7, 255);
    AddRenderer(&life_);
    frame_.Storage()->FailReadsWhen([](int, int y, int count) { return count == W && y == 5; });

    EXPECT_EQ(Render(), 1);
    ExpectMessages(window_.Messages(), ProgressThenAbortQuery(6, H));
    EXPECT_EQ(Pixels(frame_), Splatted({{4, 2, GREY, 1.0f}}));
}

struct ChannelCase {
    std::int32_t effectChannel;
    bool glowsOnZero;
    bool glowsOnThree;
    bool glowsOnTwoHundred;
};

class RenderChannel : public RenderFixture, public testing::WithParamInterface<ChannelCase> {};

// effectChannel is compared with the full channel byte. -56 does not match 200, nor do 256 and 259
// match 0 and 3, so those values glow nothing. All H rows still send their messages.
TEST_P(RenderChannel, OnlyTheChosenChannelGlowsAndEveryRowIsStillWalked) {
    const ChannelCase& c = GetParam();
    filter_.Settings().effectChannel = c.effectChannel;
    life_.Set(3, 3, 255);
    life_.Set(11, 8, 255);
    SetChannel(11, 8, 3);
    life_.Set(7, 10, 255);
    SetChannel(7, 10, 200);
    // (6, 6) has a channel byte of 3 but no life, so it must not glow when the channel is 3.
    SetChannel(6, 6, 3); // channel without a particle: never glows
    AddRenderer(&life_);

    EXPECT_EQ(Render(), 1);
    std::vector<Splat> splats;
    if (c.glowsOnZero) {
        splats.push_back({3, 3, GREY, 1.0f});
    }
    if (c.glowsOnThree) {
        splats.push_back({11, 8, GREY, 1.0f});
    }
    if (c.glowsOnTwoHundred) {
        splats.push_back({7, 10, GREY, 1.0f});
    }
    EXPECT_EQ(Pixels(frame_), Splatted(splats));
    ExpectMessages(window_.Messages(), ProgressThenAbortQuery(H, H));
}

INSTANTIATE_TEST_SUITE_P(
    Channels, RenderChannel,
    testing::Values(ChannelCase{0, true, false, false}, ChannelCase{3, false, true, false},
                    ChannelCase{200, false, false, true},
                    ChannelCase{-56, false, false, false}, // 200 read as a signed byte
                    ChannelCase{256, false, false, false}, ChannelCase{259, false, false, false},
                    ChannelCase{-1, false, false, false},
                    ChannelCase{std::numeric_limits<std::int32_t>::min(), false, false, false}));

// The frame is rebuilt for each case, while filter_ and life_ carry over; each case overwrites the
// same life pixel, and the window gathers messages that are not checked here.
TEST_P(RenderTest, LifeByteBecomesLifeInFloat32) {
    // A size curve whose clips both equal L gives radius 0 exactly at that L.
    const struct {
        std::uint8_t lifeByte;
        float clip;
        bool glows;
    } cases[] = {
        {255, 1.0f, false}, {254, 1.0f, true}, {1, 1.0f / 255.0f, false}, {2, 1.0f / 255.0f, true}};
    AddRenderer(&life_);
    for (const auto& c : cases) {
        Bitmap frame = GreyFrame(W, H);
        filter_.SetSource(&frame);
        filter_.Settings().sizeCurve = GlowCurve{c.clip, CURVE_SMOOTH, c.clip};
        life_.Set(5, 5, c.lifeByte);
        filter_.Render(window_.Handle());
        EXPECT_EQ(Pixels(frame) != Pixels(untouched_), c.glows) << int{c.lifeByte};
    }
}

// Rows run top to bottom. The splat at (5, 4) takes as its source its pixel after the row above
// glowed, but (10, 6) takes the value its row had when read whole, before (9, 6) was splatted.
TEST_P(RenderTest, ASplatBelowSeesTheGlowOfTheRowAboveButNotOfItsLeftNeighbour) {
    AddRenderer(&life_);
    life_.Set(5, 3, 255);
    life_.Set(5, 4, 255); // directly below
    life_.Set(9, 6, 255);
    life_.Set(10, 6, 255); // to the right in one row
    EXPECT_EQ(Render(), 1);

    std::vector<BMM_Color_64> afterUpper = Splatted({{5, 3, GREY, 1.0f}});
    const BMM_Color_64 lowerSource = afterUpper[4 * W + 5];
    ASSERT_NE(lowerSource, GREY);
    const std::vector<BMM_Color_64> expected = Splatted(
        {{5, 3, GREY, 1.0f}, {5, 4, lowerSource, 1.0f}, {9, 6, GREY, 1.0f}, {10, 6, GREY, 1.0f}});
    const std::vector<BMM_Color_64> rightSeesLeft =
        Splatted({{5, 3, GREY, 1.0f},
                  {5, 4, lowerSource, 1.0f},
                  {9, 6, GREY, 1.0f},
                  {10, 6, Splatted({{9, 6, GREY, 1.0f}})[6 * W + 10], 1.0f}});
    // Guards the check below: if both orders gave the same frame, the test would not tell them
    // apart.
    ASSERT_NE(expected, rightSeesLeft);
    EXPECT_EQ(Pixels(frame_), expected);
}

// The bare frame has no material-effects channel, so no pixel matches and the frame stays zero,
// yet every row still sends its messages.
TEST_P(RenderTest, FrameWithoutMaterialChannelGlowsNothingButWalksEveryRow) {
    Bitmap bare(W, H);
    filter_.SetSource(&bare);
    life_.Set(3, 3, 255);
    AddRenderer(&life_);
    EXPECT_EQ(Render(), 1);
    EXPECT_EQ(Pixels(bare), std::vector<BMM_Color_64>(std::size_t{W} * H, BMM_Color_64{}));
    ExpectMessages(window_.Messages(), ProgressThenAbortQuery(H, H));
}

// A renderer's life buffer that offers GetLifeRows and nothing more.
class RowsOnly : public ILifeBuffer {
  public:
    explicit RowsOnly(LifeImage& image) : image_(image) {}
    virtual ~RowsOnly() = default;
    unsigned char** GetLifeRows() override { return image_.GetLifeRows(); }

  private:
    LifeImage& image_;
};

// The renderer offers only the rows, so the frame's size is used for them; the queries are pinned
// in order: life buffer, its size, render threads.
TEST_P(RenderTest, ARendererOfferingOnlyTheRowsIsTrustedWithTheFrameSize) {
    life_.Set(3, 3, 255);
    life_.Set(12, 9, 200);
    RowsOnly rows(life_);
    FakeEffect& renderer = AddRenderer(&rows);
    EXPECT_EQ(Render(), 1);
    EXPECT_EQ(Pixels(frame_), Splatted({{3, 3, GREY, 1.0f}, {12, 9, GREY, 200 / 255.0f}}));
    EXPECT_EQ(renderer.Queries(),
              (std::vector<std::uint32_t>{LIFE_BUFFER_INTERFACE_ID, LIFE_BUFFER_SIZE_INTERFACE_ID,
                                          RENDER_THREADS_INTERFACE_ID}));
}

// The life image is 6×4 and reports its size, so the pass reads life only that far; (5, 3), its
// last cell, still glows.
TEST_P(RenderTest, LifeRowsSmallerThanTheFrameAreReadOnlyAsFarAsTheyReach) {
    LifeImage small(6, 4);
    small.TellSize();
    small.Set(5, 3, 255);
    AddRenderer(&small);
    EXPECT_EQ(Render(), 1);
    EXPECT_EQ(Pixels(frame_), Splatted({{5, 3, GREY, 1.0f}}));
}

TEST_P(RenderTest, EmptyFramesAreLeftAloneAndReturnOne) {
    AddRenderer(&life_);
    life_.Set(0, 0, 255);
    // A 0×H frame still sends H pairs of messages, a W×0 frame none; both return 1.
    for (auto [width, height] : {std::pair<std::uint16_t, std::uint16_t>{0, H}, {W, 0}}) {
        RecordingWindow window;
        Bitmap empty(width, height);
        empty.Storage()->AddChannel(MTL_EFFECTS_CHANNEL_ID, 0, 1);
        filter_.SetSource(&empty);
        EXPECT_EQ(filter_.Render(window.Handle()), 1);
        ExpectMessages(window.Messages(), ProgressThenAbortQuery(height, height));
    }
    // A frame without storage returns 1 and sends nothing, unlike a missing source, which returns
    // 0.
    Bitmap withoutStorage;
    filter_.SetSource(&withoutStorage);
    EXPECT_EQ(Render(), 1);
    EXPECT_TRUE(window_.Messages().empty());
}

TEST(RenderHugeSizes, ABlockWithSizesOfTwoBillionRendersOnlyTheFrame) {
    ImageFilter_Glow filter;
    GlowSettings stored = DefaultGlowSettings();
    stored.birthSize = 2000000000;
    stored.deathSize = 2000000000;
    stored.birthStrength = 1.0f;
    stored.deathStrength = 1.0f;
    // The sizes come in through LoadConfigure, as from a stored block, not set directly.
    ASSERT_EQ(filter.LoadConfigure(&stored), 1);

    Bitmap frame(64, 64);
    frame.Storage()->AddChannel(MTL_EFFECTS_CHANNEL_ID, 0, 1);
    LifeImage life(64, 64);
    for (int k = 0; k < 6; ++k) {
        // Particles at (5 + 9k, 7k + 3) with life 40k + 1, each nonzero and each inside the 64×64
        // frame.
        life.Set(5 + 9 * k, 7 * k + 3, static_cast<std::uint8_t>(40 * k + 1));
    }
    FakeCore core;
    core.AddEffect(RENDERER_CLASS_NAME, &life);
    RecordingWindow window;
    filter.SetSource(&frame);
    filter.SetRenderOptions({.path = glow::RenderPath::PerPixel});

    EXPECT_EQ(filter.Render(window.Handle()), 1);
    // Six splats, each reaching every pixel of the frame but its own.
    EXPECT_EQ(frame.Storage()->Counts().writeCalls, 6u * (64 * 64 - 1 + 63));
}

TEST_P(RenderTest, ChannelsRequiredAreChannelOneAndMaterialEffects) {
    EXPECT_EQ(filter_.ChannelsRequired(), 3u);
}

} // namespace
