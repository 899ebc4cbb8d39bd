#pragma once

// Splats drawn into the band one footprint row at a time, restricted to a
// range of columns, so that a row's splats can be drawn row of offsets by row
// of offsets (the band rows they add to stay in cache) and threads can draw
// disjoint column chunks. Within its columns a splat gains exactly the
// increments that SplatGlow adds, each offset's increment worked out once for
// its left and right pixel and its row above and below.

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
};

// Working rows of one thread.
struct SplatScratch {
    explicit SplatScratch(int width);

    std::vector<float> weights;    // weights worked out for a table that is not stored
    std::vector<BMM_Color_64> run; // one footprint row, centred on index width − 1
    int centre;
    std::vector<const BandSplat*> splats; // the splats that reach this thread's columns
};

// The splat of particle (x, y) with life shape `shape`, whose pixel read
// `source` when its row was read, on a frame `height` rows high.
BandSplat MakeBandSplat(int x, int y, const LifeShape& shape, const BMM_Color_64& source,
                        int height);

// Draws footprint row dy of `splat` (its rows y − dy and y + dy) into columns
// firstColumn..lastColumn of `band`.
void DrawSplatRow(GlowBand& band, int height, const BandSplat& splat, std::int64_t dy,
                  int firstColumn, int lastColumn, const GlowKernels& kernels,
                  SplatScratch& scratch);

} // namespace glow
