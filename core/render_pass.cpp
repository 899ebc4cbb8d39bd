#include "core/fast_render.h"
#include "core/glow_arithmetic.h"
#include "core/image_filter_glow.h"
#include "core/render_constants.h"
#include "core/row_buffer.h"
#include "sdk/assert_report.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// The life rows the pass glows from, how far they reach, and the threads
// that their renderer allows the render (0: it sets no budget).
struct LifeRows {
    unsigned char** rows = nullptr;
    int width = 0;
    int height = 0;
    int threads = 0;
};

// Where the search through the scene's effects ended.
enum class LifeSearch { Found, NoMatch, Refused };

bool MatchesRenderer(SceneEffect& effect) {
    if ((effect.FlagWord() & EFFECT_SKIP_FLAG) != 0) {
        return false;
    }
    CStr className;
    effect.ClassNameInto(className);
    CStr rendererName;
    rendererName = RENDERER_CLASS_NAME;
    return (className == rendererName) != 0;
}

// Asks every matching effect for its life rows; the last one to answer wins.
// A matching effect without the interface, or without rows, ends the search.
LifeSearch FindLifeRows(Interface& core, int effectCount, int frameWidth, int frameHeight,
                        LifeRows& found) {
    int matches = 0;
    for (int i = 0; i < effectCount; ++i) {
        SceneEffect* effect = core.SceneEffectAt(i);
        if (effect == nullptr || !MatchesRenderer(*effect)) {
            continue;
        }
        auto* buffer = static_cast<ILifeBuffer*>(effect->QueryInterface(LIFE_BUFFER_INTERFACE_ID));
        if (buffer == nullptr) {
            assert1(MISSING_LIFE_BUFFER_LINE, ASSERT_SOURCE_FILE);
            return LifeSearch::Refused;
        }
        unsigned char** rows = buffer->GetLifeRows();
        if (rows == nullptr) {
            return LifeSearch::Refused;
        }
        // Rows smaller than the frame are read only as far as they reach,
        // where the renderer tells their size.
        int width = frameWidth;
        int height = frameHeight;
        auto* sizes =
            static_cast<ILifeBufferSize*>(effect->QueryInterface(LIFE_BUFFER_SIZE_INTERFACE_ID));
        if (sizes != nullptr && sizes->GetLifeRowsSize(width, height) != 0) {
            width = std::clamp(width, 0, frameWidth);
            height = std::clamp(height, 0, frameHeight);
        }
        auto* budget =
            static_cast<IRenderThreads*>(effect->QueryInterface(RENDER_THREADS_INTERFACE_ID));
        found = LifeRows{rows, width, height, budget != nullptr ? budget->GetRenderThreads() : 0};
        ++matches;
    }
    return matches > 0 ? LifeSearch::Found : LifeSearch::NoMatch;
}

} // namespace

unsigned long ImageFilter_Glow::ChannelsRequired() {
    return GLOW_CHANNELS_REQUIRED;
}

int ImageFilter_Glow::Render(HWND window) {
    Bitmap* frame = SourceBitmap();
    if (frame == nullptr) {
        return 0;
    }
    Interface* core = Max();
    const int effectCount = core != nullptr ? core->SceneEffectCount() : 0;
    PixelStorage* storage = frame->Storage();
    std::uint32_t channelType = 0;
    const std::uint8_t* channel =
        storage != nullptr ? storage->Channel(MTL_EFFECTS_CHANNEL_ID, channelType) : nullptr;
    if (effectCount <= 0) {
        return 1;
    }

    const int width = frame->Width();
    const int height = frame->Height();
    LifeRows life;
    if (FindLifeRows(*core, effectCount, width, height, life) != LifeSearch::Found) {
        return 1;
    }

    const glow::RenderTarget target{frame,       storage, channel, life.rows, life.width,
                                    life.height, width,   height,  window};
    // Threads set on the filter itself win over the renderer's budget.
    glow::RenderOptions options = renderOptions_;
    if (options.threads <= 0) {
        options.threads = life.threads;
    }
    if (options.path == glow::RenderPath::Fast &&
        glow::RenderFast(target, settings_, options) == glow::FastRenderResult::Done) {
        return 1;
    }
    RenderPerPixel(target);
    return 1;
}

// The reference pass: every splat drawn pixel by pixel into the frame.
void ImageFilter_Glow::RenderPerPixel(const glow::RenderTarget& target) {
    BMM_Color_64* row =
        glow::AllocateRow(static_cast<std::size_t>(target.width), renderOptions_.rowAllocator);
    if (row == nullptr) {
        return;
    }
    std::int32_t abortFlag = 0;
    for (int y = 0; y < target.height; ++y) {
        if (!target.ReportRow(y, abortFlag) || !target.ReadRow(y, row)) {
            break;
        }
        // Without a material-effects channel no pixel can be of the chosen
        // channel: the rows are still walked and reported, but nothing glows.
        if (const unsigned char* lifeRow = target.LifeRow(y); lifeRow != nullptr) {
            ScanRow(y, target.lifeWidth, row, lifeRow, target.ChannelRow(y));
        }
    }
    glow::FreeRow(row);
}

// Splats every particle pixel of the chosen channel in row y, left to right.
// Each splat takes its colour from the row as it was read.
void ImageFilter_Glow::ScanRow(int y, int width, const BMM_Color_64* row,
                               const unsigned char* lifeRow, const std::uint8_t* channelRow) {
    const std::int32_t effectChannel = settings_.effectChannel;
    for (int x = 0; x < width; ++x) {
        const unsigned char lifeByte = lifeRow[x];
        if (lifeByte == 0 || std::int32_t{channelRow[x]} != effectChannel) {
            continue;
        }
        SplatGlow(x, y, row[x], glow::LifeOf(lifeByte));
    }
}
