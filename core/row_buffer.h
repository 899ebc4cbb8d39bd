#pragma once

#include "sdk/bmm_color.h"

#include <cstddef>

namespace glow {

// The render pass's one allocation: a zero-filled row of pixels. Tests can
// swap the allocator to see the pass cope with a failed allocation.
using RowAllocator = void* (*)(std::size_t count, std::size_t size);

BMM_Color_64* AllocateRow(std::size_t width);
void FreeRow(BMM_Color_64* row);

// Installs `allocator` (null: the runtime's calloc) and returns the previous one.
RowAllocator SetRowAllocator(RowAllocator allocator);

} // namespace glow
