#pragma once

// The TIFF strip compressions that the hand reader undoes: PackBits and LZW,
// and LZW's horizontal-differencing predictor. Each checks its input, which
// the file alone decides.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace imageio {

// The `size` bytes that PackBits `packed` expands to; fails naming `path`
// when it holds fewer. Runs that overshoot `size` are cut, as other readers
// do.
std::vector<std::uint8_t> UnpackBits(std::span<const std::uint8_t> packed, std::size_t size,
                                     const std::string& path);

// The `size` bytes that TIFF's LZW `packed` expands to (codes of 9 to 12 bits,
// high bit first, widening one code early); fails naming `path` when it holds
// fewer or a code that is not yet in its table.
std::vector<std::uint8_t> UnpackLzw(std::span<const std::uint8_t> packed, std::size_t size,
                                    const std::string& path);

// Undoes horizontal differencing in place: each sample of `bits` (8 or 16, in
// the given byte order) was stored as its difference from the same sample of
// the pixel before it in its row.
void UndoHorizontalDifferencing(std::span<std::uint8_t> strip, std::size_t rowBytes,
                                int samplesPerPixel, int bits, bool bigEndian);

} // namespace imageio
