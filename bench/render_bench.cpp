// The render pass on a full-HD frame where about 5 % of the pixels carry
// particles of mixed life: the per-pixel reference path against the fast path
// on one and on two threads, for several glow radii and both colour sources,
// all on the same scene. Reports pixel updates per second, checks that the
// fast path's frames equal the reference's, and ends with a table of the rates
// and their ratios. Exits non-zero when a frame differs.

#include "core/glow_arithmetic.h"
#include "core/glow_settings.h"
#include "core/image_filter_glow.h"
#include "core/render_constants.h"
#include "core/render_options.h"
#include "support/fake_scene.h"
#include "support/recording_window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t WIDTH = 1920;
constexpr std::uint16_t HEIGHT = 1080;
constexpr std::size_t PIXEL_COUNT = std::size_t{WIDTH} * HEIGHT;

// A fixed pseudo-random sequence, so that every run draws the same scene.
class Lcg {
  public:
    std::uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }

  private:
    std::uint32_t state_ = 12345u;
};

void FillScene(Bitmap& frame, LifeImage& life) {
    Lcg random;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const auto level = static_cast<std::uint16_t>(random.Next() & 0x3FFF);
            const BMM_Color_64 pixel{level, level, level, 65535};
            frame.PutPixels(x, y, 1, &pixel);
            if (random.Next() % 100 < 5) {
                life.Set(x, y, static_cast<std::uint8_t>(1 + random.Next() % 255));
            }
        }
    }
}

// The scene every benchmark renders, drawn once by FillScene: the frame's
// pixels, its material-effects bytes (all 0, the default effect channel) and
// the particle-life rows.
struct Scene {
    std::vector<BMM_Color_64> pixels = std::vector<BMM_Color_64>(PIXEL_COUNT);
    std::vector<std::uint8_t> effects = std::vector<std::uint8_t>(PIXEL_COUNT);
    std::vector<std::uint8_t> lifeBytes = std::vector<std::uint8_t>(PIXEL_COUNT);
    LifeImage life{WIDTH, HEIGHT};
};

std::vector<BMM_Color_64> ReadFrame(Bitmap& frame) {
    std::vector<BMM_Color_64> pixels(PIXEL_COUNT);
    for (int y = 0; y < HEIGHT; ++y) {
        frame.Storage()->ReadPixels(0, y, WIDTH,
                                    pixels.data() + static_cast<std::size_t>(y) * WIDTH);
    }
    return pixels;
}

// A frame with a material-effects channel, as the host hands it to the filter.
std::unique_ptr<Bitmap> NewFrame() {
    auto frame = std::make_unique<Bitmap>(WIDTH, HEIGHT);
    frame->Storage()->AddChannel(MTL_EFFECTS_CHANNEL_ID, 0, 1);
    return frame;
}

std::unique_ptr<Scene> BuildScene() {
    auto scene = std::make_unique<Scene>();
    const std::unique_ptr<Bitmap> frame = NewFrame();
    FillScene(*frame, scene->life);
    scene->pixels = ReadFrame(*frame);
    std::uint32_t type = 0;
    const std::uint8_t* effects = frame->Storage()->Channel(MTL_EFFECTS_CHANNEL_ID, type);
    std::copy(effects, effects + PIXEL_COUNT, scene->effects.begin());
    // FillScene's life bytes, read back the way the filter reads them.
    unsigned char** rows = scene->life.GetLifeRows();
    for (std::size_t y = 0; y < HEIGHT; ++y) {
        std::copy(rows[y], rows[y] + WIDTH,
                  scene->lifeBytes.begin() + static_cast<std::ptrdiff_t>(y * WIDTH));
    }
    return scene;
}

// Copies the scene's pixels and material-effects bytes over `frame`.
void LoadScene(const Scene& scene, Bitmap& frame) {
    for (int y = 0; y < HEIGHT; ++y) {
        frame.PutPixels(0, y, WIDTH, scene.pixels.data() + static_cast<std::size_t>(y) * WIDTH);
    }
    std::uint32_t type = 0;
    std::uint8_t* effects = frame.Storage()->Channel(MTL_EFFECTS_CHANNEL_ID, type);
    std::copy(scene.effects.begin(), scene.effects.end(), effects);
}

// Pixel updates of one row of a splat at column x: offsets first..last on
// the left and on the right, those inside the frame. Offset 0 is a left and a
// right pixel both.
std::int64_t RowUpdates(std::int64_t x, std::int64_t first, std::int64_t last) {
    const std::int64_t left = std::min(last, x) - first + 1;
    const std::int64_t right = std::min(last, std::int64_t{WIDTH} - 1 - x) - first + 1;
    return std::max<std::int64_t>(left, 0) + std::max<std::int64_t>(right, 0);
}

// Pixel updates of a splat of radius r at (x, y): the centre row at offsets
// 1..r, then rows dy = 1..r−1 above and below at offsets 0..r−dy, counting
// only pixels inside the frame. Far from the edges that is 2r² + 4r − 4.
std::int64_t SplatUpdates(std::int64_t x, std::int64_t y, std::int64_t r) {
    if (r < 1) {
        return 0;
    }
    std::int64_t updates = RowUpdates(x, 1, r);
    const std::int64_t rowReach = std::max(y, std::int64_t{HEIGHT} - 1 - y);
    const std::int64_t lastDy = std::min(r - 1, rowReach);
    for (std::int64_t dy = 1; dy <= lastDy; ++dy) {
        const std::int64_t row = RowUpdates(x, 0, r - dy);
        if (y - dy >= 0) {
            updates += row;
        }
        if (y + dy < HEIGHT) {
            updates += row;
        }
    }
    return updates;
}

// The pixel updates that the glow makes on the scene with `settings`, whichever
// path draws it: one splat per particle pixel of the effect channel.
std::uint64_t SceneUpdates(const Scene& scene, const GlowSettings& settings) {
    std::int64_t updates = 0;
    for (std::size_t y = 0; y < HEIGHT; ++y) {
        for (std::size_t x = 0; x < WIDTH; ++x) {
            const std::size_t index = y * WIDTH + x;
            const std::uint8_t lifeByte = scene.lifeBytes[index];
            if (lifeByte == 0 || std::int32_t{scene.effects[index]} != settings.effectChannel) {
                continue;
            }
            const glow::SplatShape shape =
                glow::DeriveSplatShape(settings, scene.pixels[index], glow::LifeOf(lifeByte));
            updates += SplatUpdates(static_cast<std::int64_t>(x), static_cast<std::int64_t>(y),
                                    shape.radius);
        }
    }
    return static_cast<std::uint64_t>(updates);
}

GlowSettings SettingsFor(int radius, std::int32_t colorSource) {
    GlowSettings settings = DefaultGlowSettings();
    settings.birthSize = radius;
    settings.deathSize = radius;
    settings.colorSource = colorSource;
    return settings;
}

// The three ways of rendering that are compared.
enum PathIndex : std::size_t { PER_PIXEL, FAST_1, FAST_2, PATH_COUNT };

struct PathChoice {
    const char* name;
    glow::RenderPath path;
    int threads;
};

const std::array<PathChoice, PATH_COUNT> PATHS{{
    {"per_pixel", glow::RenderPath::PerPixel, 1},
    {"fast_1thread", glow::RenderPath::Fast, 1},
    {"fast_2threads", glow::RenderPath::Fast, 2},
}};

// The options of `choice`; everything else, the vector unit included, as a
// filter has it by default.
glow::RenderOptions OptionsFor(const PathChoice& choice) {
    glow::RenderOptions options;
    options.path = choice.path;
    options.threads = choice.threads;
    return options;
}

constexpr std::array<int, 3> RADII{5, 20, 100};

struct ColorChoice {
    const char* name;
    std::int32_t source;
};

constexpr std::array<ColorChoice, 2> COLORS{{
    {"material", COLOR_SOURCE_MATERIAL},
    {"user", COLOR_SOURCE_USER},
}};

// Renders per benchmark: enough for a steady figure, few where a render is slow.
benchmark::IterationCount IterationsFor(PathIndex path, int radius) {
    if (radius >= 100) {
        return path == PER_PIXEL ? 1 : 6;
    }
    if (radius >= 20) {
        return path == PER_PIXEL ? 3 : 10;
    }
    return path == PER_PIXEL ? 20 : 50;
}

// One radius and colour source: its pixel updates, and per path the measured
// rate and the frame of the last render.
struct Combination {
    int radius = 0;
    ColorChoice color{};
    std::uint64_t updates = 0;
    std::array<std::optional<double>, PATH_COUNT> rates{};
    std::array<std::vector<BMM_Color_64>, PATH_COUNT> frames{};
};

// Renders the scene with one combination and path. Each render starts from the
// scene, copied into the frame while the clock is stopped; the frame of the
// last render is kept for the check against the per-pixel path.
void RenderBenchmark(benchmark::State& state, Scene* scene, Combination* combination,
                     PathIndex path) {
    FakeCore core;
    core.AddEffect(RENDERER_CLASS_NAME, &scene->life);
    RecordingWindow window;
    ImageFilter_Glow filter;
    filter.Settings() = SettingsFor(combination->radius, combination->color.source);
    filter.SetRenderOptions(OptionsFor(PATHS[path]));
    const std::unique_ptr<Bitmap> frame = NewFrame();
    filter.SetSource(frame.get());

    // The fastest render as well: on a shared machine the mean carries the
    // other programs' load, the fastest render much less.
    double fastest = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        state.PauseTiming();
        LoadScene(*scene, *frame);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(filter.Render(window.Handle()));
        fastest = std::min(
            fastest,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const auto updates = static_cast<double>(combination->updates);
    state.counters["updates"] = benchmark::Counter(
        updates * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["best"] = benchmark::Counter(updates / fastest);
    combination->frames[path] = ReadFrame(*frame);
}

std::string BenchmarkName(const Combination& combination, PathIndex path) {
    return "render/r" + std::to_string(combination.radius) + "/" + combination.color.name + "/" +
           PATHS[path].name;
}

// The console output as usual, and each benchmark's rate of pixel updates in
// its fastest render kept for the table; with --benchmark_repetitions, the
// best of its runs.
class TableReporter : public benchmark::ConsoleReporter {
  public:
    explicit TableReporter(std::vector<Combination>& combinations) : combinations_(combinations) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) {
                continue;
            }
            const auto counter = run.counters.find("best");
            if (counter == run.counters.end()) {
                continue;
            }
            for (Combination& combination : combinations_) {
                for (std::size_t path = 0; path < PATH_COUNT; ++path) {
                    if (run.run_name.function_name ==
                        BenchmarkName(combination, static_cast<PathIndex>(path))) {
                        std::optional<double>& rate = combination.rates[path];
                        rate = std::max(rate.value_or(0.0), counter->second.value);
                    }
                }
            }
        }
    }

  private:
    std::vector<Combination>& combinations_;
};

std::string Rate(const std::optional<double>& rate) {
    char text[32];
    if (!rate) {
        return "-";
    }
    std::snprintf(text, sizeof text, "%.1f", *rate / 1e6);
    return text;
}

std::string Ratio(const std::optional<double>& numerator,
                  const std::optional<double>& denominator) {
    char text[32];
    if (!numerator || !denominator || *denominator <= 0.0) {
        return "-";
    }
    std::snprintf(text, sizeof text, "%.2f", *numerator / *denominator);
    return text;
}

// Whether both fast frames equal the per-pixel frame: "identical",
// "DIFFERENT", or "not checked" when a path did not run.
const char* FrameVerdict(const Combination& combination) {
    const std::vector<BMM_Color_64>& reference = combination.frames[PER_PIXEL];
    if (reference.empty() || combination.frames[FAST_1].empty() ||
        combination.frames[FAST_2].empty()) {
        return "not checked";
    }
    const auto same = [&reference](const std::vector<BMM_Color_64>& frame) {
        return std::memcmp(frame.data(), reference.data(),
                           reference.size() * sizeof(BMM_Color_64)) == 0;
    };
    return same(combination.frames[FAST_1]) && same(combination.frames[FAST_2]) ? "identical"
                                                                                : "DIFFERENT";
}

// Prints the table; returns whether every checked frame was identical.
bool PrintTable(const std::vector<Combination>& combinations) {
    std::printf("\nPixel updates per second (millions), all on one scene in this run\n\n");
    const char* const rowFormat = "%6s  %-8s  %12s  %9s  %9s  %9s  %8s  %8s  %8s  %s\n";
    std::printf(rowFormat, "radius", "colour", "updates", "per-pixel", "fast 1t", "fast 2t",
                "1t/pp", "2t/pp", "2t/1t", "frames");
    bool allIdentical = true;
    for (const Combination& combination : combinations) {
        const char* verdict = FrameVerdict(combination);
        allIdentical = allIdentical && std::strcmp(verdict, "DIFFERENT") != 0;
        const auto& rates = combination.rates;
        std::printf(rowFormat, std::to_string(combination.radius).c_str(), combination.color.name,
                    std::to_string(combination.updates).c_str(), Rate(rates[PER_PIXEL]).c_str(),
                    Rate(rates[FAST_1]).c_str(), Rate(rates[FAST_2]).c_str(),
                    Ratio(rates[FAST_1], rates[PER_PIXEL]).c_str(),
                    Ratio(rates[FAST_2], rates[PER_PIXEL]).c_str(),
                    Ratio(rates[FAST_2], rates[FAST_1]).c_str(), verdict);
    }
    std::printf("\nupdates: pixel updates of one render, the same for every path. Rates are\n"
                "those of each benchmark's fastest render.\n"
                "1t/pp, 2t/pp: fast path on 1 and on 2 threads over the per-pixel path; "
                "2t/1t: 2 threads over 1.\n"
                "frames: whether the fast path's frames (1 and 2 threads) equal the per-pixel "
                "frame.\n");
    return allIdentical;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }

    const std::unique_ptr<Scene> scene = BuildScene();

    // The radius does not depend on the colour source, so the count is worked
    // out once per radius.
    std::map<int, std::uint64_t> updatesByRadius;
    for (const int radius : RADII) {
        updatesByRadius[radius] = SceneUpdates(*scene, SettingsFor(radius, COLOR_SOURCE_MATERIAL));
    }

    std::vector<Combination> combinations;
    for (const int radius : RADII) {
        for (const ColorChoice& color : COLORS) {
            combinations.push_back(Combination{radius, color, updatesByRadius[radius], {}, {}});
        }
    }
    // The benchmarks keep pointers into `combinations`, which no longer grows.
    for (Combination& combination : combinations) {
        for (std::size_t index = 0; index < PATH_COUNT; ++index) {
            const auto path = static_cast<PathIndex>(index);
            benchmark::RegisterBenchmark(BenchmarkName(combination, path).c_str(), RenderBenchmark,
                                         scene.get(), &combination, path)
                ->Iterations(IterationsFor(path, combination.radius))
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
    }

    TableReporter reporter(combinations);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    if (!PrintTable(combinations)) {
        std::printf("\nA fast-path frame differs from the per-pixel frame.\n");
        return 1;
    }
    return 0;
}
