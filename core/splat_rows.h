#pragma once

// The walk over one splat's footprint rows that every kernel set shares: for
// each row dy the columns it covers, clipped, and the two band rows it adds
// to. Internal linkage and plain arithmetic only: each kernel file compiles
// its own copy for its own instructions.

#include "core/glow_kernels.h"

#include <cstddef>
#include <cstdint>

namespace glow {
namespace {

// Calls drawRow(row) for every footprint row of `splat` in the frame. Footprint row dy spans
// columns x − h..x + h with h = r − dy: the centre row (dy = 0) without the particle pixel, each
// side row with column x gaining its increment twice. The tips (dy = r) are not drawn.
template <class DrawRow> void ForEachFootprintRow(const SplatRows& splat, DrawRow&& drawRow) {
    const BandRows& band = splat.band;
    const auto slots = static_cast<std::int64_t>(band.slots);
    const auto rowAt = [&](std::int64_t slot) {
        return band.pixels + static_cast<std::size_t>(slot) * band.width;
    };
    // Slots of the rows above and below, stepped rather than divided: firstDy
    // lies below the slot count, as every footprint row does.
    std::int64_t aboveSlot = splat.ySlot - splat.firstDy;
    if (aboveSlot < 0) {
        aboveSlot += slots;
    }
    std::int64_t belowSlot = splat.ySlot + splat.firstDy;
    if (belowSlot >= slots) {
        belowSlot -= slots;
    }
    const std::int64_t slotStep = splat.dyStep < slots ? splat.dyStep : splat.dyStep % slots;
    for (std::int64_t dy = splat.firstDy; dy <= splat.lastDy; dy += splat.dyStep) {
        const std::int64_t h = splat.radius - dy;
        const std::int64_t lo = splat.x - h > 0 ? splat.x - h : 0;
        const std::int64_t hi = splat.x + h < splat.lastColumn ? splat.x + h : splat.lastColumn;
        BMM_Color_64* above = splat.y - dy >= 0 ? rowAt(aboveSlot) : nullptr;
        BMM_Color_64* below = dy > 0 && splat.y + dy < splat.height ? rowAt(belowSlot) : nullptr;
        aboveSlot -= slotStep;
        if (aboveSlot < 0) {
            aboveSlot += slots;
        }
        belowSlot += slotStep;
        if (belowSlot >= slots) {
            belowSlot -= slots;
        }
        if (above == nullptr) {
            above = below;
            below = nullptr;
        }
        if (above == nullptr) {
            continue;
        }
        // Column distances right of the particle up to hi − x, left of it up
        // to x − lo.
        const std::int64_t x = splat.x;
        const double* falloffs =
            splat.rowStarts != nullptr
                ? splat.falloffs + splat.rowStarts[static_cast<std::size_t>(dy)]
                : splat.falloffs;
        const FootprintRow row{falloffs,
                               static_cast<std::ptrdiff_t>(hi - x),
                               static_cast<std::ptrdiff_t>(x - lo),
                               dy > 0,
                               above + x,
                               below != nullptr ? below + x : nullptr};
        drawRow(row);
    }
}

} // namespace
} // namespace glow
