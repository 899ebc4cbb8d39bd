#pragma once

#include "sdk/bmm_color.h"

#include <cstddef>

namespace glow {

// The render pass's one allocation: a zero-filled row of pixels. A render
// may be given an allocator of its own (RenderOptions), so that a test can
// see the pass cope with a failed allocation; null stands for the runtime's
// calloc.
using RowAllocator = void* (*)(std::size_t count, std::size_t size);

BMM_Color_64* AllocateRow(std::size_t width, RowAllocator allocator);
void FreeRow(BMM_Color_64* row);

} // namespace glow
