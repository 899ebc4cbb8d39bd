#include "core/glow_arithmetic.h"
#include "core/image_filter_glow.h"

#include <algorithm>
#include <cstdint>

namespace {

// One splat's drawing state: the frame, the particle, and one work value that
// each pixel update fills from the frame and writes back.
class SplatPainter {
public:
    SplatPainter(Bitmap& frame, PixelStorage& storage, std::int64_t x, std::int64_t y)
        : frame_(frame), storage_(storage), x_(x), y_(y), width_(storage.Width()),
          height_(storage.Height()) {}

    // The farthest column distance and row distance at which the footprint
    // can still meet the frame. Offsets beyond them touch nothing, so a splat
    // of any radius costs no more than the frame area it covers.
    std::int64_t ColumnReach() const { return std::max(x_, width_ - 1 - x_); }
    std::int64_t RowReach() const { return std::max(y_, height_ - 1 - y_); }

    bool RowAboveInside(std::int64_t dy) const { return y_ - dy >= 0; }
    bool RowBelowInside(std::int64_t dy) const { return y_ + dy < height_; }

    // Offsets i = first..last of row py: left pixel, then right pixel.
    template <typename IncrementOf>
    void PaintRow(std::int64_t py, std::int64_t first, std::int64_t last, IncrementOf incrementOf) {
        for (std::int64_t i = first; i <= last; ++i) {
            const BMM_Color_64 increment = incrementOf(i);
            if (x_ - i >= 0) {
                Update(x_ - i, py, increment);
            }
            if (x_ + i < width_) {
                Update(x_ + i, py, increment);
            }
        }
    }

private:
    void Update(std::int64_t px, std::int64_t py, const BMM_Color_64& increment) {
        const int column = static_cast<int>(px);
        const int row = static_cast<int>(py);
        storage_.ReadPixels(column, row, 1, &work_);
        glow::AddSaturating(work_, increment);
        frame_.PutPixels(column, row, 1, &work_);
    }

    Bitmap& frame_;
    PixelStorage& storage_;
    std::int64_t x_;
    std::int64_t y_;
    std::int64_t width_;
    std::int64_t height_;
    BMM_Color_64 work_{};
};

} // namespace

void ImageFilter_Glow::SplatGlow(int x, int y, const BMM_Color_64& source, float life) {
    const glow::SplatShape shape = glow::DeriveSplatShape(settings_, source, life);
    if (shape.radius < 1) {
        return;
    }
    Bitmap* frame = SourceBitmap();
    PixelStorage* storage = frame != nullptr ? frame->Storage() : nullptr;
    if (storage == nullptr) {
        return;
    }

    const std::int64_t r = shape.radius;
    const float r2 = glow::RadiusSquared(r);
    SplatPainter painter(*frame, *storage, x, y);
    const std::int64_t columnReach = painter.ColumnReach();

    // Centre row: i = 1..r on both sides; the particle pixel itself is skipped.
    painter.PaintRow(y, 1, std::min(r, columnReach), [&](std::int64_t i) {
        return glow::OffsetIncrement(r, r2, i, 0, shape.strength, shape.color);
    });

    // Side rows dy = 1..r−1, above then below, each i = 0..r−dy. Column 0 is
    // painted as left and as right pixel, so it gains the increment twice.
    const std::int64_t lastDy = std::min(r - 1, painter.RowReach());
    for (std::int64_t dy = 1; dy <= lastDy; ++dy) {
        const std::int64_t lastI = std::min(r - dy, columnReach);
        const auto incrementOf = [&](std::int64_t i) {
            return glow::OffsetIncrement(r, r2, i, dy, shape.strength, shape.color);
        };
        if (painter.RowAboveInside(dy)) {
            painter.PaintRow(y - dy, 0, lastI, incrementOf);
        }
        if (painter.RowBelowInside(dy)) {
            painter.PaintRow(y + dy, 0, lastI, incrementOf);
        }
    }
}
