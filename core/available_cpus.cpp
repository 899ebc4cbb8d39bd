/*
 * Counts the CPUs in this process's affinity mask, read with GetProcessAffinityMask on Windows and
 * sched_getaffinity elsewhere, and falls back to the hardware thread count when the mask cannot be
 * read.
 */
#include "available_cpus.h"

#include <algorithm>
#include <thread>

#ifdef _WIN32
#include "sdk/win32.h"

#include <bit>
#else
#include <sched.h>
#endif

namespace glow {

namespace {

// The affinity's CPU count, or 0 when the system does not tell it.
int AffinityCpuCount() {
#ifdef _WIN32
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0) {
        return 0;
    }
    return std::popcount(static_cast<unsigned long long>(process));
#else
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) {
        return 0;
    }
    return CPU_COUNT(&cpus);
#endif
}

} // namespace

int AvailableCpuCount() {
    const int affinity = AffinityCpuCount();
    if (affinity > 0) {
        return affinity;
    }
    // hardware_concurrency may return 0 when it cannot tell, so the floor keeps the result at
    // least 1.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace glow
