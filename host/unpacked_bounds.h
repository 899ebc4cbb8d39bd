#pragma once

// The most bytes that compressed data can expand to, from its stored size
// alone: an image whose header claims more than its data can hold is refused
// before memory is taken for it.

#include <cstdint>

namespace imageio {

// PackBits: a two-byte run repeats its byte 128 times, the most any two
// stored bytes give.
std::uint64_t MaxPackBitsBytes(std::uint64_t stored);

// LZW of 9- to 12-bit codes: at most 8 * stored / 9 codes, and the k-th code
// since the table was last cleared names an entry of at most k bytes (each
// entry is an earlier one plus a byte), never longer than the table is.
std::uint64_t MaxLzwBytes(std::uint64_t stored);

// Deflate (PNG, and TIFF's Deflate strips): at most 258 bytes a copy of 2
// bits, 1032 to one, and a margin for a stream's smallest blocks.
std::uint64_t MaxDeflateBytes(std::uint64_t stored);

} // namespace imageio
