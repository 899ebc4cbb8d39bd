#pragma once

// What the splats of one render draw, worked out once per render instead of
// once per splat. A splat's radius, strength and (for user colours) colour
// depend only on its life byte, and the weight of every footprint offset only
// on radius and strength, so a render has at most 255 splat shapes and needs
// each distinct radius-and-strength's weights once.

#include "core/glow_settings.h"
#include "sdk/bmm_color.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace glow {

// The weights w(i, dy) of a footprint, for the offsets that can meet a frame
// of the given size: dy = 0..min(r − 1, height − 1), and for each dy
// i = 0..min(r − dy, width − 1). Stored when they fit the render's budget,
// else worked out row by row when asked for.
class WeightTable {
  public:
    WeightTable(std::int32_t radius, float strength, int frameWidth, int frameHeight, bool store);

    std::int32_t Radius() const { return radius_; }
    float Strength() const { return strength_; }
    bool Stored() const { return !weights_.empty(); }

    // Weights of row dy: the result's entry i holds w(i, dy) for every i in
    // first..last. Stored rows are returned as they lie; otherwise those
    // entries of `scratch` are filled and scratch is returned.
    const float* Row(std::int64_t dy, std::int64_t first, std::int64_t last, float* scratch) const;

    // Entries of a table for this radius on a frame of this size.
    static std::size_t EntryCount(std::int32_t radius, int frameWidth, int frameHeight);

  private:
    std::int32_t radius_;
    float radiusSquared_;
    float strength_;
    std::vector<std::size_t> rowStarts_;
    std::vector<float> weights_;
};

// One life byte's splat, but for the colour of its source pixel.
struct LifeShape {
    std::int32_t radius = 0; // below 1: the splat draws nothing
    float strength = 0.0f;
    bool userColor = false;
    BMM_Color_64 color{}; // the user colour's red, green and blue; alpha is the source's
    const WeightTable* weights = nullptr;
};

class LifeShapes {
  public:
    // Weight tables are stored up to this many bytes in all; shapes beyond
    // it work their weights out as they draw.
    static constexpr std::size_t TABLE_BUDGET_BYTES = std::size_t{16} << 20;

    LifeShapes(const GlowSettings& settings, int frameWidth, int frameHeight);

    const LifeShape& Of(std::uint8_t lifeByte) const { return shapes_[lifeByte]; }

    // Makes sure that the shape of `lifeByte` has its weights; never throws.
    // Not thread-safe:
    // the calling thread prepares every shape of a row before the row is drawn.
    void Prepare(std::uint8_t lifeByte);

    // How many rows a splat reaches above or below its own, at the most: the
    // largest radius, clipped to the frame height (at least 1).
    int Reach() const { return reach_; }

  private:
    int frameWidth_;
    int frameHeight_;
    int reach_ = 1;
    std::array<LifeShape, 256> shapes_{};
    std::vector<WeightTable> tables_; // capacity for all 255 shapes, so entries never move
    std::size_t storedBytes_ = 0;
};

} // namespace glow
