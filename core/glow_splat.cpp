#include "core/glow_arithmetic.h"
#include "core/image_filter_glow.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// One splat's drawing state: the frame, the particle, the increments of the
// row of offsets being drawn, and one work value that each pixel update fills
// from the frame and writes back. It allocates nothing.
class SplatPainter {
  public:
    SplatPainter(Bitmap& frame, PixelStorage& storage, int x, int y, const glow::SplatShape& shape)
        : frame_(frame), storage_(storage), x_(x), y_(y), width_(storage.Width()),
          height_(storage.Height()), radius_(shape.radius),
          radiusSquared_(glow::RadiusSquared(shape.radius)), strength_(shape.strength),
          color_(shape.color) {}

    // The farthest column distance and row distance at which the footprint
    // still meets the frame. Offsets beyond them touch nothing, so a splat of
    // any radius costs no more than the frame area it covers.
    std::int64_t ColumnReach() const { return std::max(x_, width_ - 1 - x_); }
    std::int64_t RowReach() const { return std::max(y_, height_ - 1 - y_); }

    bool RowAboveInside(std::int64_t dy) const { return y_ - dy >= 0; }
    bool RowBelowInside(std::int64_t dy) const { return y_ + dy < height_; }

    // Increments of offsets (first..last, dy), for the row above and the row
    // below. Rows of up to ROW_CAPACITY offsets (every radius the dialog
    // offers) are worked out in one run before any pixel is touched; longer
    // ones are worked out offset by offset as they are painted.
    void PrepareRow(std::int64_t first, std::int64_t last, std::int64_t dy) {
        first_ = first;
        last_ = last;
        dy_ = dy;
        buffered_ = last - first + 1 <= ROW_CAPACITY;
        for (std::int64_t i = first; buffered_ && i <= last; ++i) {
            increments_[static_cast<std::size_t>(i - first)] = ComputeIncrement(i);
        }
    }

    // Row py with the prepared increments: for each offset, left pixel then
    // right pixel.
    void PaintRow(std::int64_t py) {
        for (std::int64_t i = first_; i <= last_; ++i) {
            const BMM_Color_64 increment =
                buffered_ ? increments_[static_cast<std::size_t>(i - first_)] : ComputeIncrement(i);
            if (x_ - i >= 0) {
                Update(x_ - i, py, increment);
            }
            if (x_ + i < width_) {
                Update(x_ + i, py, increment);
            }
        }
    }

  private:
    static constexpr std::int64_t ROW_CAPACITY = 128;

    BMM_Color_64 ComputeIncrement(std::int64_t i) const {
        return glow::OffsetIncrement(radius_, radiusSquared_, i, dy_, strength_, color_);
    }

    void Update(std::int64_t px, std::int64_t py, const BMM_Color_64& increment) {
        const int column = static_cast<int>(px);
        const int row = static_cast<int>(py);
        // A pixel that cannot be read is left alone rather than given the
        // value of the pixel updated before it.
        if (storage_.ReadPixels(column, row, 1, &work_) != 1) {
            return;
        }
        glow::AddSaturating(work_, increment);
        frame_.PutPixels(column, row, 1, &work_);
    }

    Bitmap& frame_;
    PixelStorage& storage_;
    std::int64_t x_;
    std::int64_t y_;
    std::int64_t width_;
    std::int64_t height_;
    std::int64_t radius_;
    float radiusSquared_;
    float strength_;
    BMM_Color_64 color_;
    BMM_Color_64 work_{};
    std::int64_t first_ = 0;
    std::int64_t last_ = -1;
    std::int64_t dy_ = 0;
    bool buffered_ = false;
    BMM_Color_64 increments_[ROW_CAPACITY];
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
    SplatPainter painter(*frame, *storage, x, y, shape);
    const std::int64_t columnReach = painter.ColumnReach();

    // Centre row: i = 1..r on both sides; the particle pixel itself is skipped.
    painter.PrepareRow(1, std::min(r, columnReach), 0);
    painter.PaintRow(y);

    // Side rows dy = 1..r−1, above then below, each i = 0..r−dy. Column 0 is
    // painted as left and as right pixel, so it gains the increment twice.
    const std::int64_t lastDy = std::min(r - 1, painter.RowReach());
    for (std::int64_t dy = 1; dy <= lastDy; ++dy) {
        painter.PrepareRow(0, std::min(r - dy, columnReach), dy);
        if (painter.RowAboveInside(dy)) {
            painter.PaintRow(y - dy);
        }
        if (painter.RowBelowInside(dy)) {
            painter.PaintRow(y + dy);
        }
    }
}
