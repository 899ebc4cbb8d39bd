/*
 * Works out each life byte's splat shape once per render, and shares one falloff table among all
 * shapes with the same radius. The constructor derives the 255 shapes and the vertical reach.
 * Prepare attaches a table to a shape on its first use, either by reusing a table of equal radius
 * or by building a new one. A new table is stored only while the running byte total stays within
 * the budget.
 */
#include "life_shapes.h"

#include "core/glow_arithmetic.h"

#include <algorithm>
#include <new>

namespace glow {

namespace {

// Radius 10 on a frame 4 rows high gives min(9, 3) = 3, so rows 0..3; a radius below 1 gives a
// negative last row and no rows.
std::int64_t LastRow(std::int32_t radius, int frameHeight) {
    return std::min<std::int64_t>(std::int64_t{radius} - 1, frameHeight - 1);
}

std::int64_t LastOffset(std::int32_t radius, std::int64_t dy, int frameWidth) {
    return std::min<std::int64_t>(radius - dy, frameWidth - 1);
}

} // namespace

// Sums the row lengths: radius 3 on a large frame has rows of 4, 3 and 2 offsets, so 9 entries.
std::size_t FalloffTable::EntryCount(std::int32_t radius, int frameWidth, int frameHeight) {
    std::size_t count = 0;
    for (std::int64_t dy = 0; dy <= LastRow(radius, frameHeight); ++dy) {
        count += static_cast<std::size_t>(LastOffset(radius, dy, frameWidth) + 1);
    }
    return count;
}

FalloffTable::FalloffTable(std::int32_t radius, int frameWidth, int frameHeight, bool store)
    : radius_(radius), radiusSquared_(RadiusSquared(radius)) {
    if (!store) {
        return;
    }
    const std::int64_t lastRow = LastRow(radius, frameHeight);
    rowStarts_.reserve(static_cast<std::size_t>(lastRow + 1));
    falloffs_.reserve(EntryCount(radius, frameWidth, frameHeight) + 3);
    for (std::int64_t dy = 0; dy <= lastRow; ++dy) {
        // Each row's start is the count of entries pushed before it.
        rowStarts_.push_back(falloffs_.size());
        for (std::int64_t i = 0; i <= LastOffset(radius, dy, frameWidth); ++i) {
            falloffs_.push_back(Widen(OffsetFalloff(radius, radiusSquared_, i, dy)));
        }
    }
    falloffs_.insert(falloffs_.end(), 3, 0.0); // kernels read whole vectors
}

void FalloffTable::WorkOutRow(std::int64_t dy, std::int64_t first, std::int64_t last,
                              double* scratch) const {
    for (std::int64_t i = first; i <= last; ++i) {
        scratch[i] = Widen(OffsetFalloff(radius_, radiusSquared_, i, dy));
    }
    // The caller's scratch must have room up to index last + 3.
    for (std::int64_t i = last + 1; i <= last + 3; ++i) {
        scratch[i] = 0.0;
    }
}

LifeShapes::LifeShapes(const GlowSettings& settings, int frameWidth, int frameHeight)
    : frameWidth_(frameWidth), frameHeight_(frameHeight) {
    tables_.reserve(255);
    const BMM_Color_64 anySource{};
    for (int b = 1; b <= 255; ++b) {
        const SplatShape shape =
            DeriveSplatShape(settings, anySource, LifeOf(static_cast<std::uint8_t>(b)));
        LifeShape& life = shapes_[static_cast<std::size_t>(b)];
        life.radius = shape.radius;
        life.strength = shape.strength;
        // Any colour source other than the material counts as a user colour.
        life.userColor = settings.colorSource != COLOR_SOURCE_MATERIAL;
        life.color = shape.color;
        if (shape.radius >= 1) {
            // Radius 40 on a frame 25 rows high adds a reach of 25.
            reach_ = std::max(reach_, static_cast<int>(std::min<std::int64_t>(
                                          shape.radius, std::max(frameHeight, 1))));
        }
    }
}

void LifeShapes::Prepare(std::uint8_t lifeByte) {
    LifeShape& shape = shapes_[lifeByte];
    // The shape is either already prepared or draws nothing.
    if (shape.falloffs != nullptr || shape.radius < 1) {
        return;
    }
    for (const FalloffTable& table : tables_) {
        if (table.Radius() == shape.radius) {
            shape.falloffs = &table;
            return;
        }
    }
    const std::size_t bytes =
        (FalloffTable::EntryCount(shape.radius, frameWidth_, frameHeight_) + 3) * sizeof(double);
    // The three padding entries count against the budget too.
    const bool store = storedBytes_ + bytes <= TABLE_BUDGET_BYTES;
    // Room for every table was reserved up front, so adding one never moves
    // the others; a table that cannot get its memory works its falloffs out
    // as the splats draw, which needs none.
    try {
        tables_.emplace_back(shape.radius, frameWidth_, frameHeight_, store);
        if (store) {
            storedBytes_ += bytes;
        }
    } catch (const std::bad_alloc&) {
        tables_.emplace_back(shape.radius, frameWidth_, frameHeight_, false);
    }
    shape.falloffs = &tables_.back();
}

} // namespace glow
