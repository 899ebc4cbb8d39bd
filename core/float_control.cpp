/*
 * Captures a thread's floating-point control so that another thread can run with the same rounding
 * and precision, and applies it there. On x86-64 the x87 control word sits in the high 32 bits and
 * MXCSR, without its sticky flags, in the low 32 bits. Elsewhere only the rounding mode is
 * carried.
 */
#include "float_control.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#else
#include <cfenv>
#endif

namespace glow {

#if defined(__x86_64__)

namespace {

// MXCSR's sticky exception flags: state of the thread, not control.
constexpr std::uint32_t MXCSR_FLAGS = 0x3F;

} // namespace

std::uint64_t CurrentFloatControl() {
    std::uint16_t x87 = 0;
    asm volatile("fnstcw %0" : "=m"(x87));
    const std::uint32_t sse = _mm_getcsr() & ~MXCSR_FLAGS;
    return std::uint64_t{x87} << 32 | sse;
}

void ApplyFloatControl(std::uint64_t control) {
    const auto x87 = static_cast<std::uint16_t>(control >> 32);
    asm volatile("fldcw %0" : : "m"(x87));
    const auto sse = static_cast<std::uint32_t>(control) & ~MXCSR_FLAGS;
    // The receiving thread keeps its own sticky flags; only its control bits are replaced.
    _mm_setcsr((_mm_getcsr() & MXCSR_FLAGS) | sse);
}

#else

std::uint64_t CurrentFloatControl() {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::fegetround()));
}

void ApplyFloatControl(std::uint64_t control) {
    std::fesetround(static_cast<int>(static_cast<std::uint32_t>(control)));
}

#endif

} // namespace glow
