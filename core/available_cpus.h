#pragma once

namespace glow {

// The CPUs this process may run on: its affinity, which a launcher (taskset,
// a farm's scheduler) may have narrowed from the machine's, rather than every
// core the machine has. At least 1.
int AvailableCpuCount();

} // namespace glow
