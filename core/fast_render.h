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
//
// What it asks of the frame's storage: a row that reads whole also reads
// pixel by pixel. The per-pixel path reads every pixel that a splat reaches
// on its own and leaves one whose read fails as it was; this path reads rows
// whole and never a pixel of a row that read whole on its own. Under that
// contract both change the frame alike; a storage that fails a single read in
// a row that reads whole would see that pixel glowed here and left alone
// there.
FastRenderResult RenderFast(const RenderTarget& target, const GlowSettings& settings,
                            const RenderOptions& options);

} // namespace glow
