#include "life_shapes.h"

#include "core/glow_arithmetic.h"

#include <algorithm>
#include <bit>
#include <new>

namespace glow {

namespace {

std::int64_t LastRow(std::int32_t radius, int frameHeight) {
    return std::min<std::int64_t>(std::int64_t{radius} - 1, frameHeight - 1);
}

std::int64_t LastOffset(std::int32_t radius, std::int64_t dy, int frameWidth) {
    return std::min<std::int64_t>(radius - dy, frameWidth - 1);
}

} // namespace

std::size_t WeightTable::EntryCount(std::int32_t radius, int frameWidth, int frameHeight) {
    std::size_t count = 0;
    for (std::int64_t dy = 0; dy <= LastRow(radius, frameHeight); ++dy) {
        count += static_cast<std::size_t>(LastOffset(radius, dy, frameWidth) + 1);
    }
    return count;
}

WeightTable::WeightTable(std::int32_t radius, float strength, int frameWidth, int frameHeight,
                         bool store)
    : radius_(radius), radiusSquared_(RadiusSquared(radius)), strength_(strength) {
    if (!store) {
        return;
    }
    const std::int64_t lastRow = LastRow(radius, frameHeight);
    rowStarts_.reserve(static_cast<std::size_t>(lastRow + 1));
    weights_.reserve(EntryCount(radius, frameWidth, frameHeight));
    for (std::int64_t dy = 0; dy <= lastRow; ++dy) {
        rowStarts_.push_back(weights_.size());
        for (std::int64_t i = 0; i <= LastOffset(radius, dy, frameWidth); ++i) {
            weights_.push_back(OffsetWeight(radius, radiusSquared_, i, dy, strength));
        }
    }
}

const float* WeightTable::Row(std::int64_t dy, std::int64_t first, std::int64_t last,
                              float* scratch) const {
    if (Stored()) {
        return weights_.data() + rowStarts_[static_cast<std::size_t>(dy)];
    }
    for (std::int64_t i = first; i <= last; ++i) {
        scratch[i] = OffsetWeight(radius_, radiusSquared_, i, dy, strength_);
    }
    return scratch;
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
        life.userColor = settings.colorSource != COLOR_SOURCE_MATERIAL;
        life.color = shape.color;
        if (shape.radius >= 1) {
            reach_ = std::max(reach_, static_cast<int>(std::min<std::int64_t>(
                                          shape.radius, std::max(frameHeight, 1))));
        }
    }
}

void LifeShapes::Prepare(std::uint8_t lifeByte) {
    LifeShape& shape = shapes_[lifeByte];
    if (shape.weights != nullptr || shape.radius < 1) {
        return;
    }
    // Shapes of equal radius and strength (by bits: a NaN strength is its own) share a table.
    for (const WeightTable& table : tables_) {
        if (table.Radius() == shape.radius && std::bit_cast<std::uint32_t>(table.Strength()) ==
                                                  std::bit_cast<std::uint32_t>(shape.strength)) {
            shape.weights = &table;
            return;
        }
    }
    const std::size_t bytes =
        WeightTable::EntryCount(shape.radius, frameWidth_, frameHeight_) * sizeof(float);
    const bool store = storedBytes_ + bytes <= TABLE_BUDGET_BYTES;
    // Room for every table was reserved up front, so adding one never moves
    // the others; a table that cannot get its memory works its weights out as
    // the splats draw, which needs none.
    try {
        tables_.emplace_back(shape.radius, shape.strength, frameWidth_, frameHeight_, store);
        if (store) {
            storedBytes_ += bytes;
        }
    } catch (const std::bad_alloc&) {
        tables_.emplace_back(shape.radius, shape.strength, frameWidth_, frameHeight_, false);
    }
    shape.weights = &tables_.back();
}

} // namespace glow
