#include "row_buffer.h"

#include <algorithm>
#include <cstdlib>

namespace glow {

namespace {
void* RuntimeCalloc(std::size_t count, std::size_t size) {
    return std::calloc(count, size);
}

RowAllocator rowAllocator = RuntimeCalloc;
} // namespace

BMM_Color_64* AllocateRow(std::size_t width) {
    // A frame of width 0 still gets a buffer, so that null means failure only.
    return static_cast<BMM_Color_64*>(
        rowAllocator(std::max<std::size_t>(width, 1), sizeof(BMM_Color_64)));
}

void FreeRow(BMM_Color_64* row) {
    std::free(row);
}

RowAllocator SetRowAllocator(RowAllocator allocator) {
    const RowAllocator previous = rowAllocator;
    rowAllocator = allocator != nullptr ? allocator : RuntimeCalloc;
    return previous;
}

} // namespace glow
