#pragma once

// Splats drawn into the band: all their footprint rows, or every dyStep-th of
// them, so that threads can share a row's splats by footprint row. The band
// gains exactly the increments that SplatGlow adds, each offset's increment
// worked out once for its left and right pixel and its row above and below.

#include "core/glow_band.h"
#include "core/glow_kernels.h"
#include "core/life_shapes.h"

#include <cstdint>
#include <vector>

namespace glow {

struct BandSplat {
    int x;
    int y;
    const LifeShape* shape;
    BMM_Color_64 color;  // the glow colour: the source pixel, or the user colour
    std::int64_t lastDy; // the last footprint row that meets the frame
    bool unitWeights;    // its strength keeps every weight in 0..1
};

// Working rows of one thread.
struct SplatScratch {
    explicit SplatScratch(int width);

    std::vector<double> falloffs; // falloffs worked out for a table that is not stored
    std::vector<double> weights;  // the weights of one footprint row
};

// The splat of particle (x, y) with life shape `shape`, whose pixel read
// `source` when its row was read, on a frame `height` rows high.
BandSplat MakeBandSplat(int x, int y, const LifeShape& shape, const BMM_Color_64& source,
                        int height);

// Draws footprint rows firstDy, firstDy + dyStep, … of `splat` into `band`,
// the band of a frame of the given size.
void DrawSplat(GlowBand& band, int width, int height, const BandSplat& splat, std::int64_t firstDy,
               std::int64_t dyStep, const GlowKernels& kernels, SplatScratch& scratch);

} // namespace glow
