// The fast render path against the per-pixel reference: whole random scenes
// through both, and the pieces that the fast path is built from.

#include "core/available_cpus.h"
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
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Under Wine and under the sanitizers each scene costs milliseconds: the
// count keeps the suite to seconds while still reaching every kind of scene.
constexpr int DIFFERENTIAL_SCENES = 1500;
// Passed as the second argument of MakeScene for every random scene in this file: in the
// differential test and in the test where helpers fail to start.
constexpr std::int64_t MAX_SCENE_UPDATES = 60000;

// Each seed builds a scene and the fast options from one SceneChoices. The scene is rendered once
// on the per-pixel path as the reference and once with those options. CompareRenders gives the
// empty string when the two agree; otherwise its text goes into the failure with the seed, size,
// thread count and vector unit, so a failing scene can be rebuilt from its seed.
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
        // A scene counts as glowing when its reference frame differs from the scene's own pixels.
        // The check below needs more than a quarter of the 1500, that is at least 376.
        withGlow += reference.pixels != scene.pixels ? 1 : 0;
    }
    // The scenes are no use if hardly any of them glows.
    EXPECT_GT(withGlow, DIFFERENTIAL_SCENES / 4);
}

// Scenes that random choices reach only rarely, each rendered both ways.
struct PinnedScene {
    // Also the suffix of the test's name, through the generator at the end of the instantiation.
    const char* name;
    // Becomes both birthSize and deathSize, so birth and death agree; strength sets both strengths
    // in the same way.
    std::int32_t size;
    float strength;
    int width;
    int height;
    bool userColor;
    // Whether the per-pixel reference is expected to change the frame at all. The huge negative
    // strength and the strength that is not a number expect it unchanged.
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
    // Frame and life buffer have the same size here, so one index, y * width + x, serves pixels,
    // channel and life alike.
    const auto area = static_cast<std::size_t>(pinned.width * pinned.height);
    // Every pixel starts as the same colour, so any change the reference makes is the glow. All
    // life bytes start at 0, and only the positions below are set.
    scene.pixels.assign(area, BMM_Color_64{60000, 30000, 65535, 65535});
    scene.channel.assign(area, 0);
    scene.life.assign(area, 0);
    // Particles in the corners, on the edges' middles and in the centre.
    for (int y : {0, pinned.height / 2, pinned.height - 1}) {
        for (int x : {0, pinned.width / 2, pinned.width - 1}) {
            // The value lies in 1..255 and is never 0. Positions coincide on narrow frames: for
            // oneColumn (1 x 50), x is 0 all three times and y takes 0, 25 and 49, so only three
            // distinct pixels get a life. At (0, 25) that life is 1 + 325 % 255 = 71.
            scene.life[static_cast<std::size_t>(y * pinned.width + x)] =
                static_cast<std::uint8_t>(1 + (x * 7 + y * 13) % 255);
        }
    }
    // Both thread counts are checked against the same per-pixel frame, and the glow expectation is
    // checked on each pass. minSharedRowUpdates is 0 in this and every threaded render of the
    // file.
    for (int threads : {1, 2}) {
        const SceneRender reference = RenderScene(scene, {.path = glow::RenderPath::PerPixel});
        const SceneRender fast = RenderScene(scene, {.threads = threads, .minSharedRowUpdates = 0});
        EXPECT_EQ(CompareRenders(reference, fast), "") << threads << " threads";
        EXPECT_EQ(reference.pixels != scene.pixels, pinned.glows);
    }
}

// The generator names each instance after the scene's name field, so a failure reads, for example,
// as Scenes/FastRenderPinned.GivesThePerPixelFrame/nanStrength.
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
    // Every seventh byte gets 1 + k % 255 and the rest stay 0: k = 7 gives 8 and k = 259 gives 5,
    // so those bytes are never 0. Each entry of rows_ points at the start of one row in bytes_, so
    // bytes_ must not be resized after this, or the pointers that GetLifeRows hands out would
    // dangle.
    SharedScene(int width, int height)
        : width_(width), bytes_(static_cast<std::size_t>(width * height)) {
        for (std::size_t k = 0; k < bytes_.size(); k += 7) {
            bytes_[k] = static_cast<unsigned char>(1 + k % 255);
        }
        for (int y = 0; y < height; ++y) {
            rows_.push_back(bytes_.data() + static_cast<std::ptrdiff_t>(y) * width_);
        }
        // Installs itself on the constructing thread as well.
        SetCoreInterface(this);
    }
    // Clears the core so that nothing is left pointing at a destroyed scene. It runs on the test's
    // thread after both render threads have been joined.
    virtual ~SharedScene() { SetCoreInterface(nullptr); }

    // Answers as a scene with exactly one effect, itself, whose flag word is 0 and whose class
    // name is RENDERER_CLASS_NAME. Only the life-buffer interface id yields an interface, and its
    // rows are those built in the constructor. None of these answers writes to the scene, which is
    // what lets two renders call them at once.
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

// The expected frames come from the per-pixel path, one job after the other on this thread. Then
// both jobs render on the fast path at once, each on its own thread and each asking for two
// threads itself, and each must equal its expected frame exactly.
TEST(FastRenderConcurrency, TwoFiltersRenderAtOnceOnTwoThreads) {
    constexpr int WIDTH = 90;
    constexpr int HEIGHT = 70;
    SharedScene scene(WIDTH, HEIGHT);
    struct Job {
        std::int32_t size;
        std::int32_t colorSource;
    };
    // The two jobs differ in size and in colour source, so their expected frames come from
    // different settings.
    const Job jobs[] = {{9, COLOR_SOURCE_MATERIAL}, {14, COLOR_SOURCE_USER}};

    const auto render = [&](const Job& job, const glow::RenderOptions& options) {
        // Installed again on whichever thread calls the lambda: this thread for the expected
        // frames, each spawned thread for the fast ones.
        SetCoreInterface(&scene);
        Bitmap frame(WIDTH, HEIGHT);
        frame.Storage()->AddChannel(MTL_EFFECTS_CHANNEL_ID, 0, 1);
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                // Red and blue sweep the 16-bit range across the frame, while green stays at 30000
                // and alpha is full. At (1, 1) the level is 523 + 97 = 620; the modulo keeps it
                // within 0..65535.
                const auto level = static_cast<std::uint16_t>((x * 523 + y * 97) % 65536);
                const BMM_Color_64 pixel{level, 30000, level, 65535};
                frame.PutPixels(x, y, 1, &pixel);
            }
        }
        ImageFilter_Glow filter;
        filter.Settings().birthSize = filter.Settings().deathSize = job.size;
        filter.Settings().colorSource = job.colorSource;
        // The options are the only thing that differs between the expected and the fast render of
        // one job.
        filter.SetRenderOptions(options);
        filter.SetSource(&frame);
        RecordingWindow window;
        filter.Render(window.Handle());
        std::vector<BMM_Color_64> pixels(WIDTH * HEIGHT);
        for (int y = 0; y < HEIGHT; ++y) {
            // Rows are read back one at a time into their place in the flat vector, starting at y
            // * WIDTH.
            frame.Storage()->ReadPixels(0, y, WIDTH, pixels.data() + y * WIDTH);
        }
        return pixels;
    };

    std::vector<std::vector<BMM_Color_64>> expected;
    for (const Job& job : jobs) {
        expected.push_back(render(job, {.path = glow::RenderPath::PerPixel}));
    }
    // fast is sized before any thread starts, and each thread writes only its own element k, so no
    // thread's write moves another's.
    std::vector<std::vector<BMM_Color_64>> fast(std::size(jobs));
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < std::size(jobs); ++k) {
        // k is captured by value because the loop variable changes before the threads run.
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

// Holds only the vector units that the running CPU reports as available. On a CPU with neither,
// the comparisons that loop over this list check nothing.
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
// One trial in three of the splat test draws its strength from this list.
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
    // A fixed seed, so every run draws the same 3000 trials.
    SceneChoices choices(7);
    const glow::GlowKernels scalar = glow::ScalarKernels();
    constexpr std::int64_t WIDTH = 48;
    for (int trial = 0; trial < 3000; ++trial) {
        // Below(n) serves here as an index under n, as it does for x and y below. So the band has
        // 1 to 30 rows, and the radius is 1 to 12, or 1 to 60 in one trial in four.
        const std::int64_t height = 1 + choices.Below(30);
        const std::int64_t radius = 1 + choices.Below(choices.OneIn(4) ? 60 : 12);
        // Frames narrower than the band rows: columns past the frame stay as they are.
        const std::int64_t width = 1 + choices.Below(WIDTH);
        const std::int64_t x = choices.Below(static_cast<std::uint32_t>(width));
        const std::int64_t y = choices.Below(static_cast<std::uint32_t>(height));
        // The largest row distance that the radius allows and that still reaches a frame row on at
        // least one side. Radius 5 at y = 2 in 10 rows gives min(4, max(2, 7)) = 4.
        const std::int64_t reach = std::min(radius - 1, std::max(y, height - 1 - y));
        // Two trials in three start at distance 0; the rest start somewhere within the reach.
        const std::int64_t firstDy =
            choices.OneIn(3) ? choices.Below(static_cast<std::uint32_t>(reach + 1)) : 0;
        // One trial in three draws a single distance. dyStep is 1 half the time and 1 to 9
        // otherwise.
        const std::int64_t lastDy = choices.OneIn(3) ? firstDy : reach;
        const std::int64_t dyStep = choices.OneIn(2) ? 1 : 1 + choices.Below(9);

        // Falloffs by column distance, the same for every row, with the
        // three readable entries past the end.
        std::vector<double> falloffs(WIDTH + 3);
        for (double& falloff : falloffs) {
            // Each falloff is a multiple of 1/2^20 below 1, taken through float. It therefore
            // holds the same value whether a kernel reads it as a double or narrows it to a float.
            falloff = static_cast<double>(static_cast<float>(choices.Below(1 << 20)) / (1 << 20));
        }
        // Otherwise the strength is a number of hundredths from 0 to 10.
        const float strength = choices.OneIn(3)
                                   ? HOSTILE_STRENGTHS[choices.Below(std::size(HOSTILE_STRENGTHS))]
                                   : static_cast<float>(choices.Below(1001)) / 100.0f;
        // Green at 65533..65535 and blue at 0..2 put colour channels at both ends of the 16-bit
        // range; red and alpha are arbitrary.
        const BMM_Color_64 color{static_cast<std::uint16_t>(choices.Bits32()),
                                 static_cast<std::uint16_t>(65535 - choices.Below(3)),
                                 static_cast<std::uint16_t>(choices.Below(3)),
                                 static_cast<std::uint16_t>(choices.Bits32())};
        const std::size_t slots = static_cast<std::size_t>(height);
        std::vector<BMM_Color_64> band(slots * WIDTH);
        for (BMM_Color_64& pixel : band) {
            // Half the band's pixels start at 63536 or above in red, green and alpha, so adding a
            // glow often saturates there.
            const auto level = static_cast<std::uint16_t>(
                choices.OneIn(2) ? 65535 - choices.Below(2000) : choices.Bits32());
            pixel = {level, level, static_cast<std::uint16_t>(choices.Bits32()), level};
        }

        // Each kernel set draws on its own copy of the band, with its own weights scratch as long
        // as the falloffs, so both start from the same pixels. The third field, y % slots, equals
        // y here because y < height = slots. The last column index passed is width - 1.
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
        // The scalar kernels give the expected band. ASSERT_EQ stops the test at the first trial
        // where a vector unit differs, and the message carries what is needed to rebuild that
        // trial.
        const std::vector<BMM_Color_64> expected = draw(scalar);
        for (glow::VectorUnit unit : VectorUnits()) {
            ASSERT_EQ(draw(glow::KernelsFor(unit)), expected)
                << "unit " << static_cast<int>(unit) << ", trial " << trial << ", strength "
                << strength << ", radius " << radius << " at " << x << "," << y << ", columns "
                << width << " wide";
        }
    }
}

// Unlike the other kernel tests, this one lists Scalar too, so the scalar kernel's addSaturating
// is held to glow::AddSaturating itself.
TEST(GlowKernels, SaturatingAddsEqualTheScalarRuleAtEveryLength) {
    SceneChoices choices(99);
    const auto channel = [&] {
        // One channel in three is 65532..65535, so many sums pass 65535 and must saturate.
        return choices.OneIn(3) ? static_cast<std::uint16_t>(65535 - choices.Below(4))
                                : static_cast<std::uint16_t>(choices.Bits32());
    };
    for (glow::VectorUnit unit :
         {glow::VectorUnit::Scalar, glow::VectorUnit::Sse2, glow::VectorUnit::Avx2}) {
        if (!glow::VectorUnitAvailable(unit)) {
            continue;
        }
        const glow::GlowKernels kernels = glow::KernelsFor(unit);
        // Covers every length from 0 to 19, with one more element in each array than count. That
        // last element must be left exactly as it was, and so must all of second when no second
        // row is passed.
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
    // The sizes include 0 and values on either side of 16 and 32. The output buffer has count + 1
    // slots and is cut to the count returned, so both the positions and their number must match
    // the scalar search.
    for (std::size_t count : {0u, 1u, 15u, 16u, 17u, 31u, 33u, 100u}) {
        for (std::uint8_t channel : {std::uint8_t{0}, std::uint8_t{3}, std::uint8_t{255}}) {
            std::vector<unsigned char> life(count);
            std::vector<std::uint8_t> effects(count);
            for (std::size_t x = 0; x < count; ++x) {
                // One pixel in three gets a random life, which can itself be 0. The effects byte
                // equals the searched channel half the time.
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

// With run % 17, the chunk count cycles through 0 to 16, zero included, on one RowWorkers reused
// for all 300 runs. The thread index passed to the job must lie in 0..helpers.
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

// Thread starts as a system short of threads makes them: start number
// `failingStart` (counted from 1) fails, and with `andLater` every one after it.
struct StartFailure {
    // 0 never matches a start number, since those count from 1, so {0, false} is a starter that
    // never fails; the destructor restores it.
    int failingStart;
    bool andLater;
};

class FailingStarts {
  public:
    // The state is static because RowWorkers receives Start as a plain function pointer, with no
    // object. So only one FailingStarts may exist at a time.
    explicit FailingStarts(StartFailure failure) {
        failure_ = failure;
        starts_.store(0);
    }
    ~FailingStarts() { failure_ = {0, false}; }
    FailingStarts(const FailingStarts&) = delete;
    FailingStarts& operator=(const FailingStarts&) = delete;

    // Start numbers come from fetch_add and count from 1. A failing start throws std::system_error
    // with resource_unavailable_try_again, the error std::thread's constructor throws when it
    // cannot start a thread.
    static std::thread Start(std::function<void()> work) {
        const int start = starts_.fetch_add(1) + 1;
        if (start == failure_.failingStart ||
            (failure_.andLater && start > failure_.failingStart)) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                    "no thread");
        }
        return std::thread(std::move(work));
    }
    static int Starts() { return starts_.load(); }

  private:
    static inline StartFailure failure_{0, false};
    static inline std::atomic<int> starts_{0};
};

TEST(RowWorkers, HelpersThatCannotStartLeaveTheWorkToThoseThatDid) {
    // started is how many helpers come up. With 3 helpers and only start 2 failing, start 1
    // succeeds and start 2 throws: one helper and two starts, min(3, 1 + 1). With 2 helpers and
    // start 3 failing, both start and only two starts are tried, min(2, 3).
    const struct {
        int helpers;
        StartFailure failure;
        int started;
    } cases[] = {
        {3, {1, false}, 0}, {3, {1, true}, 0},  {3, {2, false}, 1},
        {3, {3, true}, 2},  {5, {4, false}, 3}, {2, {3, false}, 2}, // the third is never asked for
    };
    for (const auto& c : cases) {
        const FailingStarts starts(c.failure);
        glow::RowWorkers workers(c.helpers, &FailingStarts::Start);
        EXPECT_EQ(workers.Helpers(), c.started)
            << c.helpers << " helpers, start " << c.failure.failingStart << " fails";
        EXPECT_EQ(FailingStarts::Starts(), std::min(c.helpers, c.started + 1))
            << "no start is tried after one fails";
        // The helpers that did start must still run every chunk exactly once, with thread indices
        // only up to the number that started.
        for (int run = 0; run < 50; ++run) {
            const int chunks = 1 + run % 9;
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(chunks));
            std::atomic<int> wrongThread{0};
            workers.Run(chunks, [&](int chunk, int thread) {
                runs[static_cast<std::size_t>(chunk)].fetch_add(1);
                if (thread < 0 || thread > c.started) {
                    wrongThread.fetch_add(1);
                }
            });
            for (int chunk = 0; chunk < chunks; ++chunk) {
                ASSERT_EQ(runs[static_cast<std::size_t>(chunk)].load(), 1) << "chunk " << chunk;
            }
            ASSERT_EQ(wrongThread.load(), 0);
        }
    }
}

// Scenes that glow, rendered on four threads while some helpers cannot start.
TEST(FastRenderThreads, HelpersThatCannotStartLeaveTheFrameOfThePerPixelPath) {
    // The cases are: start 1 alone, every start, start 2 alone, start 2 and later, and start 3
    // alone.
    const StartFailure failures[] = {{1, false}, {1, true}, {2, false}, {2, true}, {3, false}};
    int rendered = 0;
    // Seeds are tried until 12 scenes that glow have been rendered. The last check fails if fewer
    // than 12 of the seeds 1 to 399 give a glow.
    for (int seed = 1; rendered < 12 && seed < 400; ++seed) {
        SceneChoices choices(static_cast<std::uint64_t>(seed));
        const GlowScene scene = MakeScene(choices, MAX_SCENE_UPDATES);
        const SceneRender reference = RenderScene(scene, {.path = glow::RenderPath::PerPixel});
        if (reference.pixels == scene.pixels) {
            continue; // no glow: nothing for the helpers to share
        }
        ++rendered;
        for (const StartFailure& failure : failures) {
            const FailingStarts starts(failure);
            const SceneRender fast = RenderScene(
                scene,
                {.threads = 4, .minSharedRowUpdates = 0, .threadStarter = &FailingStarts::Start});
            ASSERT_EQ(CompareRenders(reference, fast), "")
                << "seed " << seed << ", start " << failure.failingStart << " fails"
                << (failure.andLater ? " and every later one" : "");
            // Four threads ask for helpers, so at least one start must be tried even when it
            // fails.
            EXPECT_GE(FailingStarts::Starts(), 1) << "seed " << seed << ": no helper was asked for";
        }
    }
    EXPECT_EQ(rendered, 12);
}

// Sets a rounding mode for the test's lifetime, and puts the old one back.
class RoundingMode {
  public:
    explicit RoundingMode(int mode) : old_(std::fegetround()) { std::fesetround(mode); }
    ~RoundingMode() { std::fesetround(old_); }
    RoundingMode(const RoundingMode&) = delete;
    RoundingMode& operator=(const RoundingMode&) = delete;

  private:
    int old_;
};

struct ModeName {
    int mode;
    const char* name;
};
// The three modes other than to nearest, each with the name printed on failure.
const ModeName NON_DEFAULT_MODES[] = {
    {FE_UPWARD, "upward"}, {FE_DOWNWARD, "downward"}, {FE_TOWARDZERO, "toward zero"}};

// Quotients that round apart in every rounding mode, in SSE (double) and in
// x87 (long double) arithmetic.
struct Quotients {
    double sse;
    long double x87;
    // The double is compared by its bytes, so equal quotients must match in every bit. The long
    // double is compared by value, because its storage can include padding bytes that hold no part
    // of the value.
    bool operator==(const Quotients& other) const {
        return std::memcmp(&sse, &other.sse, sizeof sse) == 0 && x87 == other.x87;
    }
};

// The volatile operands keep the divisions from being done at compile time, so each is computed
// under the rounding mode in force when Divide runs.
Quotients Divide() {
    volatile double one = 1.0;
    volatile double three = 3.0;
    volatile long double x87One = 1.0L;
    volatile long double x87Three = 3.0L;
    return {one / three, x87One / x87Three};
}

// Helpers as Windows starts them: with the default floating-point control,
// whatever the thread that starts them has.
std::thread StartWithDefaultControl(std::function<void()> work) {
    // FE_DFL_ENV sets the whole floating-point environment, rounding included, back to the default
    // before the work runs, whatever the starting thread had set.
    return std::thread([work = std::move(work)] {
        std::fesetenv(FE_DFL_ENV);
        work();
    });
}

TEST(RowWorkers, HelpersComputeWithTheCallersRoundingModeOfEachRun) {
    // A null ThreadStarter stands for plain std::thread, as the failure message of the render test
    // below names it. The other starter resets each helper's environment.
    for (glow::ThreadStarter starter : {glow::ThreadStarter{nullptr}, &StartWithDefaultControl}) {
        glow::RowWorkers workers(2, starter);
        // Two helpers are required: with none, the calling thread's wait below would never end.
        ASSERT_EQ(workers.Helpers(), 2);
        // The workers start under the default mode; each run comes under another.
        for (int pass = 0; pass < 2; ++pass) {
            // The order is upward, downward, to nearest, toward zero, twice over. Each run's mode
            // differs from the run before, so the helpers must take up the mode of every run, not
            // only the first.
            for (const ModeName& mode : {NON_DEFAULT_MODES[0], NON_DEFAULT_MODES[1],
                                         ModeName{FE_TONEAREST, "nearest"}, NON_DEFAULT_MODES[2]}) {
                const RoundingMode rounding(mode.mode);
                const Quotients expected = Divide();
                constexpr int CHUNKS = 12;
                std::vector<Quotients> quotients(CHUNKS);
                std::atomic<int> helperChunks{0};
                workers.Run(CHUNKS, [&](int chunk, int thread) {
                    // A helper (any thread index other than 0) records its quotient and counts the
                    // chunk.
                    if (thread != 0) {
                        quotients[static_cast<std::size_t>(chunk)] = Divide();
                        helperChunks.fetch_add(1);
                        return;
                    }
                    // The calling thread waits for a helper's chunk, so that
                    // helpers compute in every run.
                    while (helperChunks.load() == 0) {
                        std::this_thread::yield();
                    }
                    quotients[static_cast<std::size_t>(chunk)] = Divide();
                });
                for (int chunk = 0; chunk < CHUNKS; ++chunk) {
                    EXPECT_TRUE(quotients[static_cast<std::size_t>(chunk)] == expected)
                        << mode.name << ", chunk " << chunk << ", pass " << pass;
                }
            }
        }
    }
    // The quotients do tell the modes apart.
    const auto in = [](int mode) {
        const RoundingMode rounding(mode);
        return Divide();
    };
    EXPECT_NE(in(FE_UPWARD).sse, in(FE_DOWNWARD).sse);
    EXPECT_NE(in(FE_UPWARD).x87, in(FE_DOWNWARD).x87);
}

// A dark frame with bright particles whose glows overlap without reaching
// white: most increments are truncated products, some of which land on the
// other side of a whole number when the weights round another way.
GlowScene ManyParticles() {
    GlowScene scene;
    scene.settings = DefaultGlowSettings();
    scene.settings.birthSize = 60;
    scene.settings.deathSize = 90;
    scene.settings.birthStrength = 0.7f;
    scene.settings.deathStrength = 1.3f;
    scene.width = scene.lifeWidth = 160;
    scene.height = scene.lifeHeight = 120;
    // 160 x 120 gives 19200 pixels, with a particle at every 211th: k = 0, 211, ..., 18990, which
    // makes 91 particles.
    const auto area = static_cast<std::size_t>(scene.width * scene.height);
    scene.pixels.resize(area);
    scene.channel.assign(area, 0);
    scene.life.assign(area, 0);
    for (std::size_t k = 0; k < area; ++k) {
        // Background red lies in 0..4095 and green is 4095 minus it, so the frame is dark. The
        // particle colours fit in 16 bits: red, 60000 - k, is at least 41010, and blue, 20000 + k,
        // is at most 38990.
        const auto level = static_cast<std::uint16_t>((k * 2654435761u >> 20) & 4095u);
        scene.pixels[k] =
            BMM_Color_64{level, static_cast<std::uint16_t>(4095 - level), 2000, 65535};
        if (k % 211 == 0) {
            // The life is never 0: k = 211 gives 212.
            scene.life[k] = static_cast<std::uint8_t>(1 + k % 255);
            scene.pixels[k] = BMM_Color_64{static_cast<std::uint16_t>(60000 - k), 41234,
                                           static_cast<std::uint16_t>(20000 + k), 65535};
        }
    }
    return scene;
}

// The test has three steps. The per-pixel path must glow when rounding to nearest. Under each
// other mode, its frame must differ somewhere from the to-nearest frame. Then three threads with
// either starter must give that mode's per-pixel frame.
TEST(FastRenderThreads, HelpersRoundAsTheCallingThreadDoes) {
    const GlowScene scene = ManyParticles();
    const SceneRender nearest = RenderScene(scene, {.path = glow::RenderPath::PerPixel});
    ASSERT_NE(nearest.pixels, scene.pixels);
    for (const ModeName& mode : NON_DEFAULT_MODES) {
        const RoundingMode rounding(mode.mode);
        const SceneRender reference = RenderScene(scene, {.path = glow::RenderPath::PerPixel});
        std::size_t differing = 0;
        for (std::size_t k = 0; k < nearest.pixels.size(); ++k) {
            differing += reference.pixels[k] != nearest.pixels[k] ? 1u : 0u;
        }
        // Else the scene could not show a helper rounding to nearest.
        ASSERT_GT(differing, 0u) << "the glow rounds " << mode.name << " as to nearest";
        for (glow::ThreadStarter starter :
             {glow::ThreadStarter{nullptr}, &StartWithDefaultControl}) {
            const SceneRender fast = RenderScene(
                scene, {.threads = 3, .minSharedRowUpdates = 0, .threadStarter = starter});
            EXPECT_EQ(CompareRenders(reference, fast), "")
                << mode.name << (starter == nullptr ? ", std::thread" : ", default control");
        }
    }
}

// Run by a ctest under `taskset`, with FLAREVANE_TEST_CPUS naming how many
// CPUs it gives, as a farm's scheduler gives a task some of a node's: the
// render's default threads are those, not the machine's (under Wine too).
TEST(RenderThreadsDefault, AreTheCpusGivenToTheProcess) {
    const char* given = std::getenv("FLAREVANE_TEST_CPUS");
    // Without the variable the test is skipped. The count is read with atoi, and the thread count
    // for default options must be that count capped at MAX_RENDER_THREADS.
    if (given == nullptr) {
        GTEST_SKIP() << "run under taskset by the ctest render_threads_follow_taskset";
    }
    const int cpus = std::atoi(given);
    EXPECT_EQ(glow::AvailableCpuCount(), cpus);
    EXPECT_EQ(glow::RenderThreadCount({}), std::min(cpus, glow::MAX_RENDER_THREADS));
}

} // namespace
