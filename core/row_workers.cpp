#include "row_workers.h"

#include "core/float_control.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace glow {

namespace {

// Short waits spin: a row's work is tens of microseconds, less than waking a
// sleeping thread costs. Longer ones give the core away.
constexpr int SPINS_BEFORE_YIELD = 4000;

void Pause() {
#if defined(__x86_64__)
    _mm_pause();
#endif
}

std::thread StartThread(ThreadStarter starter, std::function<void()> work) {
    return starter != nullptr ? starter(std::move(work)) : std::thread(std::move(work));
}

} // namespace

RowWorkers::RowWorkers(int helpers, ThreadStarter starter) {
    threads_.reserve(static_cast<std::size_t>(std::max(helpers, 0)));
    // The helpers that did start wait for work like any others; the
    // destructor stops them. Nothing is thrown past a failed start, which
    // would leave a joinable thread to std::terminate.
    for (int k = 1; k <= helpers; ++k) {
        try {
            threads_.push_back(StartThread(starter, [this, k] { HelperLoop(k); }));
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
}

RowWorkers::~RowWorkers() {
    stopping_.store(true);
    generation_.fetch_add(1);
    { const std::lock_guard<std::mutex> lock(sleepMutex_); }
    wakeUp_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void RowWorkers::Run(int chunkCount, const Task& task) {
    chunkCount = std::clamp(chunkCount, 0, MAX_CHUNKS);
    task_ = &task;
    chunksDone_.store(0, std::memory_order_relaxed);
    floatControl_.store(CurrentFloatControl(), std::memory_order_relaxed);
    const std::uint32_t generation = generation_.load(std::memory_order_relaxed) + 1;
    ticket_.store(std::uint64_t{generation} << 32 | static_cast<std::uint64_t>(chunkCount) << 16,
                  std::memory_order_release);
    generation_.store(generation);
    WakeSleepers();

    TakeChunks(generation, 0);
    for (int spins = 0; chunksDone_.load(std::memory_order_acquire) < chunkCount; ++spins) {
        if (spins < SPINS_BEFORE_YIELD) {
            Pause();
        } else {
            std::this_thread::yield();
        }
    }
}

void RowWorkers::TakeChunks(std::uint32_t generation, int thread) {
    std::uint64_t ticket = ticket_.load(std::memory_order_acquire);
    for (;;) {
        if (static_cast<std::uint32_t>(ticket >> 32) != generation) {
            return; // a later Run has begun: this one's chunks are all done
        }
        const auto chunkCount = static_cast<int>((ticket >> 16) & 0xFFFFu);
        const auto chunk = static_cast<int>(ticket & 0xFFFFu);
        if (chunk >= chunkCount) {
            return;
        }
        if (!ticket_.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel,
                                           std::memory_order_acquire)) {
            continue; // `ticket` now holds what another thread left
        }
        (*task_)(chunk, thread);
        chunksDone_.fetch_add(1, std::memory_order_release);
        ticket = ticket_.load(std::memory_order_acquire);
    }
}

void RowWorkers::WaitForNewGeneration(std::uint32_t seen) {
    for (int spins = 0; spins < SPINS_BEFORE_YIELD; ++spins) {
        if (generation_.load(std::memory_order_acquire) != seen) {
            return;
        }
        Pause();
    }
    // Counted as a sleeper before the generation is looked at again: Run
    // either sees the count and wakes it, or has already moved the
    // generation on, which the predicate sees.
    std::unique_lock<std::mutex> lock(sleepMutex_);
    sleepers_.fetch_add(1);
    wakeUp_.wait(lock, [&] { return generation_.load() != seen; });
    sleepers_.fetch_sub(1);
}

void RowWorkers::WakeSleepers() {
    if (sleepers_.load() == 0) {
        return; // the common case: the helpers are still spinning
    }
    {
        // A sleeper between its check and its wait holds the lock: taking it
        // here makes the notification reach it.
        const std::lock_guard<std::mutex> lock(sleepMutex_);
    }
    wakeUp_.notify_all();
}

void RowWorkers::HelperLoop(int thread) {
    std::uint32_t seen = 0;
    // A new thread starts with the system's default control (on Windows) or
    // with its creator's at the time (elsewhere): neither need be the caller's
    // of this Run.
    std::uint64_t applied = CurrentFloatControl();
    for (;;) {
        WaitForNewGeneration(seen);
        seen = generation_.load(std::memory_order_acquire);
        if (stopping_.load()) {
            return;
        }
        const std::uint64_t control = floatControl_.load(std::memory_order_relaxed);
        if (control != applied) {
            ApplyFloatControl(control);
            applied = control;
        }
        TakeChunks(seen, thread);
    }
}

} // namespace glow
