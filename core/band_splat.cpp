#include "band_splat.h"

#include "core/glow_arithmetic.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace glow {

namespace {

std::size_t Index(std::int64_t value) {
    return static_cast<std::size_t>(value);
}

} // namespace

SplatScratch::SplatScratch(int width)
    : weights(Index(std::max(width, 1))), half(Index(std::max(width, 1))),
      run(Index(std::max(width, 1))) {}

void DrawSplatColumns(GlowBand& band, int height, const BandSplat& splat, int firstColumn,
                      int lastColumn, const GlowKernels& kernels, SplatScratch& scratch) {
    const LifeShape& shape = *splat.shape;
    const std::int64_t r = shape.radius;
    if (r < 1 || shape.weights == nullptr) {
        return;
    }
    const std::int64_t x = splat.x;
    const std::int64_t y = splat.y;
    const BMM_Color_64 color =
        shape.userColor ? BMM_Color_64{shape.color.r, shape.color.g, shape.color.b, splat.source.a}
                        : splat.source;

    // Footprint row dy spans columns x − h..x + h with h = r − dy: the centre
    // row (dy = 0) without the particle pixel, each side row with column x
    // gaining its increment twice. The tips (dy = r) are not drawn.
    const std::int64_t lastDy = std::min(r - 1, std::max(y, height - 1 - y));
    for (std::int64_t dy = 0; dy <= lastDy; ++dy) {
        const std::int64_t h = r - dy;
        const std::int64_t lo = std::max<std::int64_t>(x - h, firstColumn);
        const std::int64_t hi = std::min<std::int64_t>(x + h, lastColumn);
        if (lo > hi) {
            break; // rows further out are narrower still
        }
        const bool above = y - dy >= 0;
        const bool below = dy > 0 && y + dy < height;
        if (!above && !below) {
            continue;
        }

        // Increments by column distance, for the distances that the columns need.
        const std::int64_t firstI = x < lo ? lo - x : (x > hi ? x - hi : 0);
        const std::int64_t lastI = std::max(x - lo, hi - x);
        const float* weights = shape.weights->Row(dy, firstI, lastI, scratch.weights.data());
        BMM_Color_64* half = scratch.half.data();
        kernels.increments(weights + firstI, Index(lastI - firstI + 1), color, half + firstI);

        // Mirrored into the columns lo..hi.
        BMM_Color_64* run = scratch.run.data();
        for (std::int64_t px = lo; px <= hi; ++px) {
            run[Index(px - lo)] = half[Index(px < x ? x - px : px - x)];
        }
        if (lo <= x && x <= hi) {
            BMM_Color_64 centre{};
            if (dy > 0) {
                centre = half[0];
                AddSaturating(centre, half[0]);
            }
            run[Index(x - lo)] = centre;
        }

        const std::size_t count = Index(hi - lo + 1);
        if (above) {
            kernels.addSaturating(band.Row(static_cast<int>(y - dy)) + lo, run, count);
        }
        if (below) {
            kernels.addSaturating(band.Row(static_cast<int>(y + dy)) + lo, run, count);
        }
    }
}

} // namespace glow
