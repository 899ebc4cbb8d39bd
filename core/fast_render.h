#pragma once

#include "core/glow_settings.h"
#include "core/render_options.h"
#include "core/render_target.h"

namespace glow {

enum class FastRenderResult {
    Done,
    // The fast path could not get its memory and has made no host call: the
    // per-pixel path is to render instead.
    NeedsPerPixel,
};

// The render pass, row for row as the per-pixel path does it (progress, abort
// query, whole-row read), with the splats drawn into a band of rows in memory
// and the rows written back whole once no splat can reach them any more.
FastRenderResult RenderFast(const RenderTarget& target, const GlowSettings& settings,
                            const RenderOptions& options);

} // namespace glow
