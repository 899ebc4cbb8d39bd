#pragma once

// What the splats of one render draw, worked out once per render instead of
// once per splat. A splat's radius, strength and (for user colours) colour
// depend only on its life byte, so a render has at most 255 splat shapes, and
// the falloff of every footprint offset depends only on the radius, so it is
// needed once per distinct radius.

#include "core/glow_settings.h"
#include "sdk/bmm_color.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace glow {

// The falloffs f(i, dy) of a footprint of radius r, for the offsets that can
// meet a frame of the given size: dy = 0..min(r − 1, height − 1), and for each
// dy i = 0..min(r − dy, width − 1). Stored when they fit the render's budget,
// else worked out row by row when asked for.
class FalloffTable {
  public:
    FalloffTable(std::int32_t radius, int frameWidth, int frameHeight, bool store);

    std::int32_t Radius() const { return radius_; }
    bool Stored() const { return !falloffs_.empty(); }

    // The stored falloffs, as doubles: row dy starts at Falloffs() +
    // RowStarts()[dy], and three entries past the last one are readable.
    const double* Falloffs() const { return falloffs_.data(); }
    const std::size_t* RowStarts() const { return rowStarts_.data(); }

    // Falloffs of row dy worked out into scratch[i] for every i in first..last,
    // for a table that is not stored; the three entries after `last` are zeroed.
    void WorkOutRow(std::int64_t dy, std::int64_t first, std::int64_t last, double* scratch) const;

    // Entries of a table for this radius on a frame of this size.
    static std::size_t EntryCount(std::int32_t radius, int frameWidth, int frameHeight);

  private:
    std::int32_t radius_;
    float radiusSquared_;
    std::vector<std::size_t> rowStarts_;
    std::vector<double> falloffs_; // float32 falloffs, widened once for the kernels
};

// One life byte's splat, but for the colour of its source pixel.
struct LifeShape {
    std::int32_t radius = 0; // below 1: the splat draws nothing
    float strength = 0.0f;
    bool userColor = false;
    BMM_Color_64 color{}; // the user colour's red, green and blue; alpha is the source's
    const FalloffTable* falloffs = nullptr;
};

class LifeShapes {
  public:
    // Falloff tables are stored up to this many bytes in all; radii beyond it
    // work their falloffs out as they draw.
    static constexpr std::size_t TABLE_BUDGET_BYTES = std::size_t{32} << 20;

    LifeShapes(const GlowSettings& settings, int frameWidth, int frameHeight);

    const LifeShape& Of(std::uint8_t lifeByte) const { return shapes_[lifeByte]; }

    // Makes sure that the shape of `lifeByte` has its falloffs; never throws.
    // Not thread-safe: the calling thread prepares every shape of a row
    // before the row is drawn.
    void Prepare(std::uint8_t lifeByte);

    // How many rows a splat reaches above or below its own, at the most: the
    // largest radius, clipped to the frame height (at least 1).
    int Reach() const { return reach_; }

  private:
    int frameWidth_;
    int frameHeight_;
    int reach_ = 1;
    std::array<LifeShape, 256> shapes_{};
    std::vector<FalloffTable> tables_; // capacity for 255 radii, so entries never move
    std::size_t storedBytes_ = 0;
};

} // namespace glow
