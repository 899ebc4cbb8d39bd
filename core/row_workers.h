#pragma once

// Helper threads for one render: they take chunks of a row's work alongside
// the calling thread. Chunks are handed out one at a time to whichever thread
// asks first, so a helper that the system does not run at the moment only
// leaves its chunks to the calling thread; it never holds a row back by more
// than the chunk it has taken. The threads live as long as the object, which
// lives inside one Render call. A helper that the system cannot start leaves
// the work to the threads that did start; and every helper computes with the
// calling thread's floating-point control, so that no chunk rounds apart.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace glow {

// Starts a thread that runs `work`, or throws std::system_error when the
// system cannot start one, as std::thread's constructor does. Null stands
// for std::thread itself; a test gives its own to see starts fail.
using ThreadStarter = std::thread (*)(std::function<void()> work);

class RowWorkers {
  public:
    // A chunk of work: chunk index, and the index of the thread that runs it
    // (0 is the calling thread, 1.. the helpers).
    using Task = std::function<void(int chunk, int thread)>;

    // Starts up to `helpers` helpers, fewer when a start fails: the helpers
    // after the first that cannot start are not tried.
    explicit RowWorkers(int helpers, ThreadStarter starter = nullptr);
    ~RowWorkers();
    RowWorkers(const RowWorkers&) = delete;
    RowWorkers& operator=(const RowWorkers&) = delete;

    static constexpr int MAX_CHUNKS = 0xFFFF;

    // The helpers that started: thread indices run from 0 to this.
    int Helpers() const { return static_cast<int>(threads_.size()); }

    // Runs task(chunk, thread) for every chunk in 0..chunkCount − 1 and
    // returns when all have run, the helpers' chunks under the calling
    // thread's floating-point control as it is now. At most MAX_CHUNKS chunks.
    void Run(int chunkCount, const Task& task);

  private:
    void HelperLoop(int thread);
    // Takes and runs chunks of generation `generation` while any are left.
    void TakeChunks(std::uint32_t generation, int thread);
    void WaitForNewGeneration(std::uint32_t seen);
    void WakeSleepers();

    // The current Run as one word, so that a helper still looking at an
    // earlier Run can never take a chunk of this one: generation in the high
    // 32 bits, chunk count in the next 16, next chunk in the low 16.
    std::atomic<std::uint64_t> ticket_{0};
    std::atomic<std::uint32_t> generation_{0};
    std::atomic<int> chunksDone_{0};
    // The calling thread's floating-point control at the latest Run, stored
    // before its generation: a helper that sees the generation sees it too.
    std::atomic<std::uint64_t> floatControl_{0};
    std::atomic<bool> stopping_{false};
    // Helpers that have waited long enough sleep here until the next Run.
    std::mutex sleepMutex_;
    std::condition_variable wakeUp_;
    std::atomic<int> sleepers_{0};
    const Task* task_ = nullptr;
    std::vector<std::thread> threads_;
};

} // namespace glow
