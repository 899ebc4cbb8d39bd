#include "host/thread_budget.h"

#include <algorithm>

namespace {

// Each frame in flight holds a few copies of the frame, hence the cap.
constexpr int MAX_DEFAULT_JOBS = 8;

} // namespace

int DefaultJobs(int cpus, int threads) {
    // A frame in flight per CPU: reading, decoding and encoding a frame's
    // files take longer than glowing it, so frames side by side pay off more
    // than render threads do.
    return std::clamp(cpus / std::max(threads, 1), 1, MAX_DEFAULT_JOBS);
}

int RenderThreadsPerFilter(int cpus, int jobs, int threads) {
    if (threads > 0) {
        return threads;
    }
    return std::max(1, cpus / std::max(jobs, 1));
}
