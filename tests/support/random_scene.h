#pragma once

// Whole render scenes drawn at random, for comparing the two render paths:
// a settings block (hostile values included), a small frame with its life
// rows and material-effects channel, and what the host does during the pass.
// The choices come from a seeded generator (tests) or from fuzzer bytes.

#include "core/glow_settings.h"
#include "core/render_options.h"
#include "sdk/bmm_color.h"
#include "support/recording_window.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The source of a scene's choices.
class SceneChoices {
  public:
    explicit SceneChoices(std::uint64_t seed);
    // Fuzzer bytes, four to a choice; once they are used up, a generator
    // seeded by them goes on, so that a short input still fills a whole frame.
    SceneChoices(const std::uint8_t* data, std::size_t size);

    std::uint32_t Bits32();
    // A number in 0..bound − 1 (0 when bound is 0).
    std::uint32_t Below(std::uint32_t bound);
    bool OneIn(std::uint32_t n) { return Below(n) == 0; }

  private:
    std::uint64_t state_ = 0;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

struct GlowScene {
    GlowSettings settings{};
    int width = 0;
    int height = 0;
    std::vector<BMM_Color_64> pixels; // width × height, row-major
    bool hasChannel = true;
    std::vector<std::uint8_t> channel; // width × height
    std::vector<std::uint8_t> life;    // lifeWidth × lifeHeight
    int lifeWidth = 0;
    int lifeHeight = 0;
    bool lifeTellsSize = false;
    bool skippedRendererFirst = false; // a renderer with the skip flag, with other rows
    bool refusingRendererLast = false; // a later renderer without the interface
    int abortAtRow = -1;
    int failingRow = -1;           // whole-row reads of this row and below fail
    bool failingPixelsToo = false; // so do single-pixel reads there
    bool rowAllocationFails = false;
    bool noEffects = false; // the scene has no effects at all
    bool noSource = false;  // the filter has no source bitmap
};

// A scene whose per-pixel render makes at most about `maxUpdates` pixel updates.
GlowScene MakeScene(SceneChoices& choices, std::int64_t maxUpdates);

// Fast-path options drawn at random, helpers sharing even the smallest rows.
glow::RenderOptions MakeFastOptions(SceneChoices& choices);

struct SceneRender {
    int result = 0;
    std::vector<BMM_Color_64> pixels;
    std::vector<RecordingWindow::Message> messages;
    int assertReports = 0;
};

// Renders the scene on a fresh frame through the path that `options` names.
SceneRender RenderScene(const GlowScene& scene, const glow::RenderOptions& options);

// Empty when the two renders agree; else what differs first, in words.
std::string CompareRenders(const SceneRender& reference, const SceneRender& candidate);
