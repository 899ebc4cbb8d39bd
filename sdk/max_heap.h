#pragma once

#include "sdk/sdk_api.h"

#include <cstddef>

// Objects that the host owns live in the host's allocator. Allocation gives a
// block or null; it never throws.
class HOSTSDK_API MaxHeapOperators {
  public:
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};

// What tests can observe of the host allocator, and a way to make it fail.
struct HOSTSDK_API HostHeap {
    // A block of `size` bytes, or null; host objects and host strings use it.
    static void* Allocate(std::size_t size) noexcept;
    static void Free(void* block) noexcept;

    static std::size_t LiveBlockCount();
    // The next `count` allocations give null.
    static void FailNextAllocations(int count);
};
