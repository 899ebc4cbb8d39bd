#include "row_buffer.h"

#include <algorithm>
#include <cstdlib>

namespace glow {

BMM_Color_64* AllocateRow(std::size_t width, RowAllocator allocator) {
    // A frame of width 0 still gets a buffer, so that null means failure only.
    const std::size_t count = std::max<std::size_t>(width, 1);
    void* row = allocator != nullptr ? allocator(count, sizeof(BMM_Color_64))
                                     : std::calloc(count, sizeof(BMM_Color_64));
    return static_cast<BMM_Color_64*>(row);
}

void FreeRow(BMM_Color_64* row) {
    std::free(row);
}

} // namespace glow
