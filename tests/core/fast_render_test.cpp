// The fast render path against the per-pixel reference: whole random scenes
// through both, and the pieces that the fast path is built from.

#include "core/glow_arithmetic.h"
#include "core/glow_kernels.h"
#include "core/image_filter_glow.h"
#include "core/render_constants.h"
#include "core/row_workers.h"
#include "support/fake_scene.h"
#include "support/random_scene.h"
#include "support/recording_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

// Under Wine and under the sanitizers each scene costs milliseconds: the
// count keeps the suite to seconds while still reaching every kind of scene.
constexpr int DIFFERENTIAL_SCENES = 1500;
constexpr std::int64_t MAX_SCENE_UPDATES = 60000;

TEST(FastRenderDifferential, RandomScenesGiveTheFrameOfThePerPixelPath) {
    int withGlow = 0;
    for (int seed = 1; seed <= DIFFERENTIAL_SCENES; ++seed) {
        SceneChoices choices(static_cast<std::uint64_t>(seed));
        const GlowScene scene = MakeScene(choices, MAX_SCENE_UPDATES);
        const glow::RenderOptions fast = MakeFastOptions(choices);
        const SceneRender reference = RenderScene(scene, {.path = glow::RenderPath::PerPixel});
        const SceneRender candidate = RenderScene(scene, fast);
        ASSERT_EQ(CompareRenders(reference, candidate), "")
            << "seed " << seed << ", " << scene.width << " x " << scene.height << ", threads "
            << fast.threads << ", vector unit " << static_cast<int>(fast.vectorUnit);
        withGlow += reference.pixels != scene.pixels ? 1 : 0;
    }
    // The scenes are no use if hardly any of them glows.
    EXPECT_GT(withGlow, DIFFERENTIAL_SCENES / 4);
}

// Scenes that random choices reach only rarely, each rendered both ways.
struct PinnedScene {
    const char* name;
    std::int32_t size;
    float strength;
    int width;
    int height;
    bool userColor;
    bool glows;
};

class FastRenderPinned : public testing::TestWithParam<PinnedScene> {};

TEST_P(FastRenderPinned, GivesThePerPixelFrame) {
    const PinnedScene& pinned = GetParam();
    GlowScene scene;
    scene.settings = DefaultGlowSettings();
    scene.settings.birthSize = scene.settings.deathSize = pinned.size;
    scene.settings.birthStrength = scene.settings.deathStrength = pinned.strength;
    scene.settings.colorSource = pinned.userColor ? COLOR_SOURCE_USER : COLOR_SOURCE_MATERIAL;
    scene.width = scene.lifeWidth = pinned.width;
    scene.height = scene.lifeHeight = pinned.height;
    const auto area = static_cast<std::size_t>(pinned.width * pinned.height);
    scene.pixels.assign(area, BMM_Color_64{60000, 30000, 65535, 65535});
    scene.channel.assign(area, 0);
    scene.life.assign(area, 0);
    // Particles in the corners, on the edges' middles and in the centre.
    for (int y : {0, pinned.height / 2, pinned.height - 1}) {
        for (int x : {0, pinned.width / 2, pinned.width - 1}) {
            scene.life[static_cast<std::size_t>(y * pinned.width + x)] =
                static_cast<std::uint8_t>(1 + (x * 7 + y * 13) % 255);
        }
    }
    for (int threads : {1, 2}) {
        const SceneRender reference = RenderScene(scene, {.path = glow::RenderPath::PerPixel});
        const SceneRender fast = RenderScene(scene, {.threads = threads, .minSharedRowUpdates = 0});
        EXPECT_EQ(CompareRenders(reference, fast), "") << threads << " threads";
        EXPECT_EQ(reference.pixels != scene.pixels, pinned.glows);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, FastRenderPinned,
    testing::Values(PinnedScene{"twoBillion", 2000000000, 1.0f, 64, 64, false, true},
                    PinnedScene{"largestRadius", std::numeric_limits<std::int32_t>::max(), 3.0f, 33,
                                17, true, true},
                    PinnedScene{"radiusAsWideAsTheFrame", 40, 10.0f, 40, 40, false, true},
                    PinnedScene{"oneColumn", 7, 10.0f, 1, 50, false, true},
                    PinnedScene{"oneRow", 7, 10.0f, 50, 1, true, true},
                    PinnedScene{"hugeStrength", 6, 1e30f, 30, 30, false, true},
                    PinnedScene{"negativeStrength", 6, -2.0f, 30, 30, true, true},
                    PinnedScene{"hugeNegativeStrength", 6, -1e30f, 30, 30, true, false},
                    PinnedScene{"infiniteStrength", 6, std::numeric_limits<float>::infinity(), 30,
                                30, false, true},
                    PinnedScene{"nanStrength", 6, std::numeric_limits<float>::quiet_NaN(), 30, 30,
                                true, false}),
    [](const testing::TestParamInfo<PinnedScene>& param) { return param.param.name; });

// A scene that only answers, changing nothing, so that two renders can ask
// it at the same time; each rendering thread installs it as its core.
class SharedScene : public Interface, public SceneEffect, public ILifeBuffer {
  public:
    SharedScene(int width, int height)
        : width_(width), bytes_(static_cast<std::size_t>(width * height)) {
        for (std::size_t k = 0; k < bytes_.size(); k += 7) {
            bytes_[k] = static_cast<unsigned char>(1 + k % 255);
        }
        for (int y = 0; y < height; ++y) {
            rows_.push_back(bytes_.data() + static_cast<std::ptrdiff_t>(y) * width_);
        }
        SetCoreInterface(this);
    }
    virtual ~SharedScene() { SetCoreInterface(nullptr); }

    int SceneEffectCount() override { return 1; }
    SceneEffect* SceneEffectAt(int) override { return this; }
    std::uint32_t FlagWord() override { return 0; }
    void ClassNameInto(CStr& name) override { name = RENDERER_CLASS_NAME; }
    EffectInterface* QueryInterface(std::uint32_t id) override {
        return id == LIFE_BUFFER_INTERFACE_ID ? this : nullptr;
    }
    unsigned char** GetLifeRows() override { return rows_.data(); }

  private:
    int width_;
    std::vector<unsigned char> bytes_;
    std::vector<unsigned char*> rows_;
};

TEST(FastRenderConcurrency, TwoFiltersRenderAtOnceOnTwoThreads) {
    constexpr int WIDTH = 90;
    constexpr int HEIGHT = 70;
    SharedScene scene(WIDTH, HEIGHT);
    struct Job {
        std::int32_t size;
        std::int32_t colorSource;
    };
    const Job jobs[] = {{9, COLOR_SOURCE_MATERIAL}, {14, COLOR_SOURCE_USER}};

    const auto render = [&](const Job& job, const glow::RenderOptions& options) {
        SetCoreInterface(&scene);
        Bitmap frame(WIDTH, HEIGHT);
        frame.Storage()->AddChannel(MTL_EFFECTS_CHANNEL_ID, 0, 1);
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                const auto level = static_cast<std::uint16_t>((x * 523 + y * 97) % 65536);
                const BMM_Color_64 pixel{level, 30000, level, 65535};
                frame.PutPixels(x, y, 1, &pixel);
            }
        }
        ImageFilter_Glow filter;
        filter.Settings().birthSize = filter.Settings().deathSize = job.size;
        filter.Settings().colorSource = job.colorSource;
        filter.SetRenderOptions(options);
        filter.SetSource(&frame);
        RecordingWindow window;
        filter.Render(window.Handle());
        std::vector<BMM_Color_64> pixels(WIDTH * HEIGHT);
        for (int y = 0; y < HEIGHT; ++y) {
            frame.Storage()->ReadPixels(0, y, WIDTH, pixels.data() + y * WIDTH);
        }
        return pixels;
    };

    std::vector<std::vector<BMM_Color_64>> expected;
    for (const Job& job : jobs) {
        expected.push_back(render(job, {.path = glow::RenderPath::PerPixel}));
    }
    std::vector<std::vector<BMM_Color_64>> fast(std::size(jobs));
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < std::size(jobs); ++k) {
        threads.emplace_back(
            [&, k] { fast[k] = render(jobs[k], {.threads = 2, .minSharedRowUpdates = 0}); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t k = 0; k < std::size(jobs); ++k) {
        EXPECT_EQ(fast[k], expected[k]) << k;
    }
}

std::vector<glow::VectorUnit> VectorUnits() {
    std::vector<glow::VectorUnit> units;
    for (glow::VectorUnit unit : {glow::VectorUnit::Sse2, glow::VectorUnit::Avx2}) {
        if (glow::VectorUnitAvailable(unit)) {
            units.push_back(unit);
        }
    }
    return units;
}

// Strengths whose weights reach past what a vector conversion holds, and the
// colours at the ends of the range.
constexpr float INF = std::numeric_limits<float>::infinity();
const float HOSTILE_STRENGTHS[] = {1.0f,
                                   0.3f,
                                   10.0f,
                                   100.0f,
                                   100.00001f,
                                   0.0f,
                                   -0.0f,
                                   -2.0f,
                                   3276700.0f,
                                   3276800.0f,
                                   6553700.0f,
                                   1e9f,
                                   1e30f,
                                   -1e30f,
                                   -3276900.0f,
                                   INF,
                                   -INF,
                                   std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::denorm_min()};

// The vector units' splats against the scalar rules' on a small band: the
// weights, the increments of every column distance, the particle's own
// column, rows and columns clipped by the frame, saturating pixels, and
// strengths whose weights leave what a vector conversion holds.
TEST(GlowKernels, SplatsEqualTheScalarRules) {
    SceneChoices choices(7);
    const glow::GlowKernels scalar = glow::ScalarKernels();
    constexpr std::int64_t WIDTH = 48;
    for (int trial = 0; trial < 3000; ++trial) {
        const std::int64_t height = 1 + choices.Below(30);
        const std::int64_t radius = 1 + choices.Below(choices.OneIn(4) ? 60 : 12);
        // Frames narrower than the band rows: columns past the frame stay as they are.
        const std::int64_t width = 1 + choices.Below(WIDTH);
        const std::int64_t x = choices.Below(static_cast<std::uint32_t>(width));
        const std::int64_t y = choices.Below(static_cast<std::uint32_t>(height));
        const std::int64_t reach = std::min(radius - 1, std::max(y, height - 1 - y));
        const std::int64_t firstDy =
            choices.OneIn(3) ? choices.Below(static_cast<std::uint32_t>(reach + 1)) : 0;
        const std::int64_t lastDy = choices.OneIn(3) ? firstDy : reach;
        const std::int64_t dyStep = choices.OneIn(2) ? 1 : 1 + choices.Below(9);

        // Falloffs by column distance, the same for every row, with the
        // three readable entries past the end.
        std::vector<double> falloffs(WIDTH + 3);
        for (double& falloff : falloffs) {
            falloff = static_cast<double>(static_cast<float>(choices.Below(1 << 20)) / (1 << 20));
        }
        const float strength = choices.OneIn(3)
                                   ? HOSTILE_STRENGTHS[choices.Below(std::size(HOSTILE_STRENGTHS))]
                                   : static_cast<float>(choices.Below(1001)) / 100.0f;
        const BMM_Color_64 color{static_cast<std::uint16_t>(choices.Bits32()),
                                 static_cast<std::uint16_t>(65535 - choices.Below(3)),
                                 static_cast<std::uint16_t>(choices.Below(3)),
                                 static_cast<std::uint16_t>(choices.Bits32())};
        const std::size_t slots = static_cast<std::size_t>(height);
        std::vector<BMM_Color_64> band(slots * WIDTH);
        for (BMM_Color_64& pixel : band) {
            const auto level = static_cast<std::uint16_t>(
                choices.OneIn(2) ? 65535 - choices.Below(2000) : choices.Bits32());
            pixel = {level, level, static_cast<std::uint16_t>(choices.Bits32()), level};
        }

        const auto draw = [&](const glow::GlowKernels& kernels) {
            std::vector<BMM_Color_64> drawn = band;
            std::vector<double> weights(WIDTH + 3);
            const glow::SplatRows splat{x,
                                        y,
                                        y % static_cast<std::int64_t>(slots),
                                        radius,
                                        firstDy,
                                        lastDy,
                                        dyStep,
                                        width - 1,
                                        height,
                                        falloffs.data(),
                                        nullptr,
                                        strength,
                                        glow::UnitWeightsForStrength(strength),
                                        color,
                                        weights.data(),
                                        {drawn.data(), WIDTH, slots}};
            kernels.drawSplatRows(splat);
            return drawn;
        };
        const std::vector<BMM_Color_64> expected = draw(scalar);
        for (glow::VectorUnit unit : VectorUnits()) {
            ASSERT_EQ(draw(glow::KernelsFor(unit)), expected)
                << "unit " << static_cast<int>(unit) << ", trial " << trial << ", strength "
                << strength << ", radius " << radius << " at " << x << "," << y << ", columns "
                << width << " wide";
        }
    }
}

TEST(GlowKernels, SaturatingAddsEqualTheScalarRuleAtEveryLength) {
    SceneChoices choices(99);
    const auto channel = [&] {
        return choices.OneIn(3) ? static_cast<std::uint16_t>(65535 - choices.Below(4))
                                : static_cast<std::uint16_t>(choices.Bits32());
    };
    for (glow::VectorUnit unit :
         {glow::VectorUnit::Scalar, glow::VectorUnit::Sse2, glow::VectorUnit::Avx2}) {
        if (!glow::VectorUnitAvailable(unit)) {
            continue;
        }
        const glow::GlowKernels kernels = glow::KernelsFor(unit);
        for (std::size_t count = 0; count <= 19; ++count) {
            for (bool twoRows : {false, true}) {
                std::vector<BMM_Color_64> first(count + 1);
                std::vector<BMM_Color_64> second(count + 1);
                std::vector<BMM_Color_64> gains(count + 1);
                for (std::size_t k = 0; k <= count; ++k) {
                    first[k] = {channel(), channel(), channel(), channel()};
                    second[k] = {channel(), channel(), channel(), channel()};
                    gains[k] = {channel(), channel(), channel(), channel()};
                }
                std::vector<BMM_Color_64> expectedFirst = first;
                std::vector<BMM_Color_64> expectedSecond = second;
                for (std::size_t k = 0; k < count; ++k) {
                    glow::AddSaturating(expectedFirst[k], gains[k]);
                    if (twoRows) {
                        glow::AddSaturating(expectedSecond[k], gains[k]);
                    }
                }
                kernels.addSaturating(first.data(), twoRows ? second.data() : nullptr, gains.data(),
                                      count);
                EXPECT_EQ(first, expectedFirst)
                    << "unit " << static_cast<int>(unit) << ", " << count;
                EXPECT_EQ(second, expectedSecond)
                    << "unit " << static_cast<int>(unit) << ", " << count;
            }
        }
    }
}

TEST(GlowKernels, ParticlesAreFoundAsTheScalarSearchFindsThem) {
    SceneChoices choices(5);
    const glow::GlowKernels scalar = glow::ScalarKernels();
    for (std::size_t count : {0u, 1u, 15u, 16u, 17u, 31u, 33u, 100u}) {
        for (std::uint8_t channel : {std::uint8_t{0}, std::uint8_t{3}, std::uint8_t{255}}) {
            std::vector<unsigned char> life(count);
            std::vector<std::uint8_t> effects(count);
            for (std::size_t x = 0; x < count; ++x) {
                life[x] = choices.OneIn(3) ? static_cast<unsigned char>(choices.Bits32()) : 0;
                effects[x] =
                    choices.OneIn(2) ? channel : static_cast<std::uint8_t>(choices.Bits32());
            }
            std::vector<std::int32_t> expected(count + 1);
            expected.resize(
                scalar.findParticles(life.data(), effects.data(), count, channel, expected.data()));
            for (glow::VectorUnit unit : VectorUnits()) {
                std::vector<std::int32_t> found(count + 1);
                found.resize(glow::KernelsFor(unit).findParticles(life.data(), effects.data(),
                                                                  count, channel, found.data()));
                EXPECT_EQ(found, expected) << "unit " << static_cast<int>(unit) << ", " << count
                                           << " pixels, channel " << int{channel};
            }
        }
    }
}

TEST(RowWorkers, EveryChunkRunsOnceInEveryRun) {
    for (int helpers : {0, 1, 3}) {
        glow::RowWorkers workers(helpers);
        for (int run = 0; run < 300; ++run) {
            const int chunks = run % 17;
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(chunks));
            std::atomic<int> wrongThread{0};
            workers.Run(chunks, [&](int chunk, int thread) {
                runs[static_cast<std::size_t>(chunk)].fetch_add(1);
                if (thread < 0 || thread > helpers) {
                    wrongThread.fetch_add(1);
                }
            });
            for (int chunk = 0; chunk < chunks; ++chunk) {
                ASSERT_EQ(runs[static_cast<std::size_t>(chunk)].load(), 1)
                    << helpers << " helpers, run " << run << ", chunk " << chunk;
            }
            ASSERT_EQ(wrongThread.load(), 0);
        }
    }
}

} // namespace
