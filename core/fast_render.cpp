#include "fast_render.h"

#include "core/available_cpus.h"
#include "core/band_splat.h"
#include "core/glow_arithmetic.h"
#include "core/glow_band.h"
#include "core/life_shapes.h"
#include "core/row_buffer.h"
#include "core/row_workers.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace glow {

int RenderThreadCount(const RenderOptions& options) {
    int threads = options.threads;
    if (threads <= 0) {
        threads = AvailableCpuCount();
    }
    return std::clamp(threads, 1, MAX_RENDER_THREADS);
}

namespace {

// Shared work: a row's footprint rows are dealt out to chunks by dy, up to
// CHUNKS_PER_PARITY of each parity, so that a thread the system does not
// run for a while leaves most of its share to the other; but each chunk
// keeps about ROWS_PER_CHUNK rows of every splat, since every chunk pays
// each splat's setup again.
constexpr int CHUNKS_PER_PARITY = 4;
constexpr std::int64_t ROWS_PER_CHUNK = 16;

class FastRender {
  public:
    FastRender(const RenderTarget& target, const GlowSettings& settings,
               const RenderOptions& options, BMM_Color_64* row)
        : target_(target), effectChannel_(settings.effectChannel),
          shapes_(settings, target.width, target.height),
          band_(target.width, target.height, shapes_.Reach()),
          kernels_(KernelsFor(options.vectorUnit)), threads_(RenderThreadCount(options)),
          minSharedRowUpdates_(options.minSharedRowUpdates), threadStarter_(options.threadStarter),
          row_(row) {
        scratch_.emplace_back(target.width);
        splats_.reserve(static_cast<std::size_t>(target.width));
        columns_.resize(static_cast<std::size_t>(std::max(target.width, 1)));
    }

    void Run();

  private:
    bool ReadRow(int y);
    void DrawRow(int y);
    void DrawFootprintRows(int firstDy, int dyStep, SplatScratch& scratch);
    void RetireRow(int y);
    void WritePendingRow(int y);
    bool StartHelpers();

    const RenderTarget& target_;
    std::int32_t effectChannel_;
    LifeShapes shapes_;
    GlowBand band_;
    GlowKernels kernels_;
    int threads_;
    std::int64_t minSharedRowUpdates_;
    ThreadStarter threadStarter_;
    BMM_Color_64* row_;                 // a row read before its glow is added
    std::vector<SplatScratch> scratch_; // one per thread
    std::vector<BandSplat> splats_;     // the splats of the row being drawn
    std::vector<std::int32_t> columns_; // the columns of its particles
    std::int64_t lastDy_ = -1;          // the farthest footprint row among them
    std::unique_ptr<RowWorkers> helpers_;
    bool helpersFailed_ = false;
};

void FastRender::Run() {
    const int reach = shapes_.Reach();
    std::int32_t abortFlag = 0;
    int y = 0;
    for (; y < target_.height; ++y) {
        if (!target_.ReportRow(y, abortFlag) || !ReadRow(y)) {
            break;
        }
        DrawRow(y);
        if (y - reach + 1 >= 0) {
            RetireRow(y - reach + 1);
        }
    }
    // Whether the pass ran to the end or stopped at row y, the frame ends as
    // the per-pixel path leaves it: the rows read have all their glow, and the
    // rows below have what the rows read have spread onto them.
    for (int done = std::max(0, y - reach + 1); done < y; ++done) {
        RetireRow(done);
    }
    for (int pending = y; pending < std::min(target_.height, y + reach - 1); ++pending) {
        WritePendingRow(pending);
    }
}

// Reads row y into its band row, where it becomes the row as the frame holds
// it plus the glow gathered for it: what the per-pixel path would read. A
// band row without glow takes the read directly.
bool FastRender::ReadRow(int y) {
    BMM_Color_64* bandRow = band_.Row(y);
    if (!band_.Changed(y)) {
        return target_.ReadRow(y, bandRow);
    }
    if (!target_.ReadRow(y, row_)) {
        return false;
    }
    kernels_.addSaturating(bandRow, nullptr, row_, static_cast<std::size_t>(target_.width));
    return true;
}

void FastRender::DrawRow(int y) {
    const unsigned char* lifeRow = target_.LifeRow(y);
    if (lifeRow == nullptr) {
        return;
    }
    const std::uint8_t* channelRow = target_.ChannelRow(y);
    splats_.clear();
    const BMM_Color_64* sources = band_.Row(y); // as read: no splat has drawn yet
    std::int64_t updates = 0;
    lastDy_ = -1;
    // A channel outside 0..255 matches no material-effects byte.
    const std::size_t particles =
        effectChannel_ < 0 || effectChannel_ > 255
            ? 0
            : kernels_.findParticles(lifeRow, channelRow,
                                     static_cast<std::size_t>(target_.lifeWidth),
                                     static_cast<std::uint8_t>(effectChannel_), columns_.data());
    for (std::size_t k = 0; k < particles; ++k) {
        const int x = columns_[k];
        const unsigned char lifeByte = lifeRow[x];
        const LifeShape& shape = shapes_.Of(lifeByte);
        if (shape.radius < 1) {
            continue;
        }
        shapes_.Prepare(lifeByte);
        splats_.push_back(MakeBandSplat(x, y, shape, sources[x], target_.height));
        lastDy_ = std::max(lastDy_, splats_.back().lastDy);
        const std::int64_t r = shape.radius;
        updates += 2 * std::min<std::int64_t>(r, target_.width) *
                   std::min<std::int64_t>(r, target_.height);
    }
    if (splats_.empty()) {
        return;
    }
    for (std::int64_t row = std::max<std::int64_t>(0, y - lastDy_);
         row <= std::min<std::int64_t>(target_.height - 1, y + lastDy_); ++row) {
        band_.MarkChanged(static_cast<int>(row));
    }

    // All splats of the row lie on row y, so footprint row dy of any of them
    // touches only band rows y − dy and y + dy: the footprint rows, shared
    // out by dy, give each thread band rows of its own.
    if (threads_ > 1 && updates >= minSharedRowUpdates_ && StartHelpers()) {
        // Even chunks take the footprint rows that reach frame rows of even
        // index (y − dy and y + dy share their parity), odd chunks the others:
        // two threads taking chunks in turn keep one parity each, so from one
        // frame row to the next a band row mostly stays with the thread that
        // last drew it. Rows enough make more chunks of each parity, which
        // even out threads that run at different speeds.
        const int perParity = static_cast<int>(
            std::clamp<std::int64_t>((lastDy_ + 1) / (2 * ROWS_PER_CHUNK), 1, CHUNKS_PER_PARITY));
        helpers_->Run(2 * perParity, [this, y, perParity](int chunk, int thread) {
            const int firstDy = (chunk % 2 + y) % 2 + 2 * (chunk / 2);
            DrawFootprintRows(firstDy, 2 * perParity, scratch_[static_cast<std::size_t>(thread)]);
        });
        return;
    }
    DrawFootprintRows(0, 1, scratch_[0]);
}

// Footprint rows firstDy, firstDy + dyStep, … of every splat of the row,
// splat by splat.
void FastRender::DrawFootprintRows(int firstDy, int dyStep, SplatScratch& scratch) {
    for (const BandSplat& splat : splats_) {
        if (firstDy <= splat.lastDy) {
            DrawSplat(band_, target_.width, target_.height, splat, firstDy, dyStep, kernels_,
                      scratch);
        }
    }
}

bool FastRender::StartHelpers() {
    if (helpers_ != nullptr) {
        return true;
    }
    if (helpersFailed_) {
        return false;
    }
    // Without memory for the helpers the calling thread draws alone; helpers
    // that the system cannot start leave the rows to those that did start.
    // Chunks give the same frame on any number of threads.
    try {
        while (static_cast<int>(scratch_.size()) < threads_) {
            scratch_.emplace_back(target_.width);
        }
        helpers_ = std::make_unique<RowWorkers>(threads_ - 1, threadStarter_);
    } catch (const std::bad_alloc&) {
        helpersFailed_ = true;
        return false;
    }
    if (helpers_->Helpers() == 0) {
        helpers_.reset();
        helpersFailed_ = true;
    }
    return !helpersFailed_;
}

// Row y has all its glow: back into the frame, whole.
void FastRender::RetireRow(int y) {
    if (band_.Changed(y)) {
        target_.frame->PutPixels(0, y, target_.width, band_.Row(y));
    }
    band_.Release(y);
}

// Row y has not been read, but rows above have spread glow onto it: it gets
// that glow pixel by pixel, as the per-pixel path added it, each pixel read
// and written on its own; a pixel that cannot be read is left alone.
void FastRender::WritePendingRow(int y) {
    if (!band_.Changed(y) || target_.storage == nullptr) {
        return;
    }
    const BMM_Color_64* glow = band_.Row(y);
    for (int x = 0; x < target_.width; ++x) {
        BMM_Color_64 pixel{};
        if (glow[x] == BMM_Color_64{} || target_.storage->ReadPixels(x, y, 1, &pixel) != 1) {
            continue;
        }
        AddSaturating(pixel, glow[x]);
        target_.frame->PutPixels(x, y, 1, &pixel);
    }
}

} // namespace

FastRenderResult RenderFast(const RenderTarget& target, const GlowSettings& settings,
                            const RenderOptions& options) {
    BMM_Color_64* row = AllocateRow(static_cast<std::size_t>(target.width), options.rowAllocator);
    if (row == nullptr) {
        return FastRenderResult::Done; // as the per-pixel path: nothing happens
    }
    std::unique_ptr<FastRender> render;
    try {
        render = std::make_unique<FastRender>(target, settings, options, row);
    } catch (const std::bad_alloc&) {
        FreeRow(row);
        return FastRenderResult::NeedsPerPixel;
    }
    render->Run();
    render.reset();
    FreeRow(row);
    return FastRenderResult::Done;
}

} // namespace glow
