/*
 * Routes host allocations to malloc and free, counts the blocks that are live, and lets tests make
 * the next allocations return null. MaxHeapOperators forwards its new and delete here, so objects
 * and raw blocks share one count.
 */
#include "max_heap.h"

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<std::size_t> liveBlocks{0};
std::atomic<int> allocationsToFail{0};
} // namespace

void* MaxHeapOperators::operator new(std::size_t size) noexcept {
    return HostHeap::Allocate(size);
}

void MaxHeapOperators::operator delete(void* block) noexcept {
    HostHeap::Free(block);
}

void* HostHeap::Allocate(std::size_t size) noexcept {
    if (allocationsToFail.load() > 0) {
        --allocationsToFail;
        return nullptr;
    }
    void* block = std::malloc(size);
    if (block != nullptr) {
        ++liveBlocks;
    }
    return block;
}

void HostHeap::Free(void* block) noexcept {
    // Freeing null changes no count.
    if (block != nullptr) {
        --liveBlocks;
        std::free(block);
    }
}

std::size_t HostHeap::LiveBlockCount() {
    return liveBlocks.load();
}

void HostHeap::FailNextAllocations(int count) {
    allocationsToFail = count;
}
