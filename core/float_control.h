#pragma once

#include <cstdint>

namespace glow {

// A thread's floating-point control, as one word: what its arithmetic
// depends on (rounding, precision, flushing of denormals, exception masks),
// without its status flags. On x86-64 both the SSE control (MXCSR) and the
// x87 control word; elsewhere the rounding mode.
std::uint64_t CurrentFloatControl();

// Makes the calling thread's floating-point control `control`, as
// CurrentFloatControl gave it on another thread; its status flags stay.
void ApplyFloatControl(std::uint64_t control);

} // namespace glow
