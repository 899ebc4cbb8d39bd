/*
 * Turns a particle into a splat record and draws chosen footprint rows of it into the glow band.
 * MakeBandSplat fixes the glow colour, the last footprint row that meets the frame and whether the
 * weights stay in 0..1; DrawSplat passes these with the falloff table to the kernel.
 */
#include "band_splat.h"

#include "core/glow_arithmetic.h"

#include <algorithm>
#include <cstddef>

namespace glow {

namespace {

std::size_t Index(std::int64_t value) {
    return static_cast<std::size_t>(value);
}

} // namespace

SplatScratch::SplatScratch(int width)
    : falloffs(Index(std::max(width, 0) + 3)), weights(Index(std::max(width, 0) + 3)) {}

BandSplat MakeBandSplat(int x, int y, const LifeShape& shape, const BMM_Color_64& source,
                        int height) {
    const BMM_Color_64 color =
        shape.userColor ? BMM_Color_64{shape.color.r, shape.color.g, shape.color.b, source.a}
                        : source;
    // Footprint row dy touches rows y − dy and y + dy, so rows past the farther frame edge are
    // cut: radius 10 at y = 2 with height 6 gives min(9, max(2, 3)) = 3.
    const std::int64_t lastDy =
        std::min<std::int64_t>(std::int64_t{shape.radius} - 1, std::max(y, height - 1 - y));
    return BandSplat{x, y, &shape, color, lastDy, UnitWeightsForStrength(shape.strength)};
}

void DrawSplat(GlowBand& band, int width, int height, const BandSplat& splat, std::int64_t firstDy,
               std::int64_t dyStep, const GlowKernels& kernels, SplatScratch& scratch) {
    const FalloffTable& table = *splat.shape->falloffs;
    SplatRows rows{splat.x,
                   splat.y,
                   static_cast<std::int64_t>(band.Slot(splat.y)),
                   splat.shape->radius,
                   firstDy,
                   splat.lastDy,
                   dyStep,
                   width - 1,
                   height,
                   table.Falloffs(),
                   table.RowStarts(),
                   splat.shape->strength,
                   splat.unitWeights,
                   splat.color,
                   scratch.weights.data(),
                   band.Rows()};
    // A stored table holds every footprint row, so one kernel call draws rows firstDy through
    // lastDy.
    if (table.Stored()) {
        kernels.drawSplatRows(rows);
        return;
    }
    // Falloffs worked out row by row, for the column distances the row needs.
    for (std::int64_t dy = firstDy; dy <= splat.lastDy; dy += dyStep) {
        const std::int64_t h = splat.shape->radius - dy;
        const std::int64_t lo = std::max<std::int64_t>(splat.x - h, 0);
        const std::int64_t hi = std::min<std::int64_t>(splat.x + h, width - 1);
        // Row dy spans columns x − h..x + h clipped to the frame, so only distances up to the
        // farther clipped side are worked out.
        table.WorkOutRow(dy, 0, std::max(splat.x - lo, hi - splat.x), scratch.falloffs.data());
        rows.firstDy = rows.lastDy = dy;
        rows.falloffs = scratch.falloffs.data();
        rows.rowStarts = nullptr;
        kernels.drawSplatRows(rows);
    }
}

} // namespace glow
