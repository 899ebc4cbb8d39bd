#pragma once

#include "core/glow_kernels.h"
#include "core/row_buffer.h"
#include "core/row_workers.h"

#include <cstdint>

namespace glow {

// How Render draws, set per filter object: nothing here is module-wide.

// Which implementation of the render pass Render runs. Both change the frame
// in exactly the same way; the per-pixel path is the reference that the fast
// path is tested against.
enum class RenderPath { Fast, PerPixel };

struct RenderOptions {
    RenderPath path = RenderPath::Fast;
    // Threads of the fast path, the calling thread included; 0 takes one per
    // CPU that the process may run on (its affinity), up to MAX_RENDER_THREADS.
    int threads = 0;
    VectorUnit vectorUnit = VectorUnit::Best;
    // A row's splats are shared out among threads only when they make about
    // this many pixel updates or more; below it, handing the work out costs
    // more than it saves.
    std::int64_t minSharedRowUpdates = 16 * 1024;
    // Allocates the pass's row buffer; null: the runtime's calloc.
    RowAllocator rowAllocator = nullptr;
    // Starts the fast path's helper threads; null: std::thread. A helper
    // that cannot start leaves its share to the threads that did.
    ThreadStarter threadStarter = nullptr;
};

constexpr int MAX_RENDER_THREADS = 16;

// The thread count that `options` asks for, on this machine.
int RenderThreadCount(const RenderOptions& options);

} // namespace glow
