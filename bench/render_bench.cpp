// Render on a full-HD frame where about 5 % of the pixels carry particles of
// mixed life, for several glow radii. Reports pixel updates per second.

#include "core/image_filter_glow.h"
#include "core/render_constants.h"
#include "support/fake_scene.h"
#include "support/recording_window.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr std::uint16_t WIDTH = 1920;
constexpr std::uint16_t HEIGHT = 1080;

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

void BM_Render(benchmark::State& state) {
    const int radius = static_cast<int>(state.range(0));
    LifeImage life(WIDTH, HEIGHT);
    FakeCore core;
    core.AddEffect(RENDERER_CLASS_NAME, &life);
    RecordingWindow window;
    ImageFilter_Glow filter;
    filter.Settings().birthSize = radius;
    filter.Settings().deathSize = radius;

    std::uint64_t updates = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Bitmap frame(WIDTH, HEIGHT);
        frame.Storage()->AddChannel(MTL_EFFECTS_CHANNEL_ID, 0, 1);
        FillScene(frame, life);
        filter.SetSource(&frame);
        const std::uint64_t writesBefore = frame.Storage()->Counts().writeCalls;
        state.ResumeTiming();

        benchmark::DoNotOptimize(filter.Render(window.Handle()));

        updates += frame.Storage()->Counts().writeCalls - writesBefore;
    }
    state.counters["pixel_updates"] =
        benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Render)->Arg(5)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
