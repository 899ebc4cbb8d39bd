// libFuzzer target of the glow core: one fuzzed scene (settings block, frame,
// life rows, material-effects channel, and what the host does during the
// pass) rendered through the per-pixel path and the fast path. Any difference
// in result, messages or frame is a finding; so is every sanitizer report.

#include "support/random_scene.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
// Keeps one input to milliseconds under the sanitizers.
constexpr std::int64_t MAX_SCENE_UPDATES = 200000;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SceneChoices choices(data, size);
    const GlowScene scene = MakeScene(choices, MAX_SCENE_UPDATES);
    const glow::RenderOptions fast = MakeFastOptions(choices);
    const SceneRender reference = RenderScene(scene, {.path = glow::RenderPath::PerPixel});
    const SceneRender candidate = RenderScene(scene, fast);
    const std::string difference = CompareRenders(reference, candidate);
    if (!difference.empty()) {
        std::fprintf(stderr,
                     "fast path differs from the per-pixel path: %s (%d x %d, %d threads)\n",
                     difference.c_str(), scene.width, scene.height, fast.threads);
        std::abort();
    }
    return 0;
}
