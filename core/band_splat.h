#pragma once

// One splat drawn into the band, restricted to a range of columns so that
// threads can draw the same row's splats into disjoint column chunks. Within
// its columns it adds exactly the increments that SplatGlow adds, each
// offset's increment worked out once for its left and right pixel and its row
// above and below.

#include "core/glow_band.h"
#include "core/glow_kernels.h"
#include "core/life_shapes.h"

#include <vector>

namespace glow {

// Working rows of one thread, each as wide as the frame.
struct SplatScratch {
    explicit SplatScratch(int width);

    std::vector<float> weights;     // weights worked out for a table that is not stored
    std::vector<BMM_Color_64> half; // increments by column distance i
    std::vector<BMM_Color_64> run;  // increments of one footprint row, column by column
};

struct BandSplat {
    int x;
    int y;
    const LifeShape* shape;
    BMM_Color_64 source; // the particle pixel as its row was read
};

// Draws `splat` into columns firstColumn..lastColumn of `band`, a band of a
// frame `height` rows high.
void DrawSplatColumns(GlowBand& band, int height, const BandSplat& splat, int firstColumn,
                      int lastColumn, const GlowKernels& kernels, SplatScratch& scratch);

} // namespace glow
