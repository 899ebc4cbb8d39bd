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
    : weights(Index(std::max(width, 1))), run(Index(std::max(2 * width - 1, 1))),
      centre(std::max(width - 1, 0)) {
    splats.reserve(Index(std::max(width, 1)));
}

BandSplat MakeBandSplat(int x, int y, const LifeShape& shape, const BMM_Color_64& source,
                        int height) {
    const BMM_Color_64 color =
        shape.userColor ? BMM_Color_64{shape.color.r, shape.color.g, shape.color.b, source.a}
                        : source;
    const std::int64_t lastDy =
        std::min<std::int64_t>(std::int64_t{shape.radius} - 1, std::max(y, height - 1 - y));
    return BandSplat{x, y, &shape, color, lastDy};
}

void DrawSplatRow(GlowBand& band, int height, const BandSplat& splat, std::int64_t dy,
                  int firstColumn, int lastColumn, const GlowKernels& kernels,
                  SplatScratch& scratch) {
    // Footprint row dy spans columns x − h..x + h with h = r − dy: the centre
    // row (dy = 0) without the particle pixel, each side row with column x
    // gaining its increment twice. The tips (dy = r) are not drawn.
    const std::int64_t x = splat.x;
    const std::int64_t y = splat.y;
    const std::int64_t h = splat.shape->radius - dy;
    const std::int64_t lo = std::max<std::int64_t>(x - h, firstColumn);
    const std::int64_t hi = std::min<std::int64_t>(x + h, lastColumn);
    if (lo > hi) {
        return;
    }
    BMM_Color_64* above = y - dy >= 0 ? band.Row(static_cast<int>(y - dy)) : nullptr;
    BMM_Color_64* below = dy > 0 && y + dy < height ? band.Row(static_cast<int>(y + dy)) : nullptr;
    if (above == nullptr) {
        std::swap(above, below);
    }
    if (above == nullptr) {
        return;
    }

    // Increments by column distance, for the distances that the columns need,
    // laid out column by column around the particle's column.
    const std::int64_t firstI = x < lo ? lo - x : (x > hi ? x - hi : 0);
    const std::int64_t lastI = std::max(x - lo, hi - x);
    const float* weights = splat.shape->weights->Row(dy, firstI, lastI, scratch.weights.data());
    BMM_Color_64* atX = scratch.run.data() + scratch.centre;
    kernels.mirroredIncrements(weights + firstI, Index(lastI - firstI + 1), splat.color,
                               atX + firstI, atX - firstI);
    if (firstI == 0) {
        BMM_Color_64 twice{};
        if (dy > 0) {
            twice = atX[0];
            AddSaturating(twice, atX[0]);
        }
        atX[0] = twice;
    }

    kernels.addSaturating(above + lo, below != nullptr ? below + lo : nullptr, atX + (lo - x),
                          Index(hi - lo + 1));
}

} // namespace glow
