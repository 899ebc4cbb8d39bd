/*
 * Upper bounds on decoded size, computed in 64-bit integers from the stored size alone.
 */
#include "host/unpacked_bounds.h"

#include <algorithm>

namespace imageio {

std::uint64_t MaxPackBitsBytes(std::uint64_t stored) {
    return 64 * stored;
}

std::uint64_t MaxLzwBytes(std::uint64_t stored) {
    constexpr std::uint64_t LONGEST_ENTRY = 4096;
    const std::uint64_t codes = stored * 8 / 9;
    const std::uint64_t growing = std::min(codes, LONGEST_ENTRY);
    // Worked example: 9 stored bytes give 8 codes, all under 4096, so at most 1+2+...+8 = 36
    // bytes.
    return growing * (growing + 1) / 2 + (codes - growing) * LONGEST_ENTRY;
}

std::uint64_t MaxDeflateBytes(std::uint64_t stored) {
    return 1032 * (stored + 1);
}

} // namespace imageio
