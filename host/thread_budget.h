#pragma once

// How glowhost shares the CPUs it is given (its affinity: what taskset or a
// farm's scheduler left it) among frames in flight and their render threads:
// frames in flight × render threads stay within the CPUs, unless both are
// given by hand.

// Frames in flight without --jobs: one per render's threads in the CPUs, up
// to 8, at least 1. `threads` is --threads, 0 when not given.
int DefaultJobs(int cpus, int threads);

// Render threads of each filter: `threads` when given by hand, else the CPUs
// shared among the frames in flight, at least 1.
int RenderThreadsPerFilter(int cpus, int jobs, int threads);
