#include "qwcore/ThreadPool.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

namespace qw {

namespace {

constexpr auto kSpinTime = std::chrono::microseconds(2000);

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

ThreadPool::ThreadPool(int threads) {
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this, i] { work(i - 1); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_.store(true);
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
}

void ThreadPool::drain() {
    for (int i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) (*task_)(i);
}

void ThreadPool::work(int index) {
    uint64_t seen = 0;
    // A worker that took part in a batch lately spins between batches (a call makes several in a row,
    // and the next call follows within microseconds); one that is not needed sleeps at once.
    auto lastWanted = std::chrono::steady_clock::now();
    for (;;) {
        uint64_t now = ticket_.load(std::memory_order_acquire);
        const auto spinUntil = lastWanted + kSpinTime;
        for (int spins = 0; now == seen && !stopping_.load(std::memory_order_relaxed); ++spins) {
            if (spins % 64 == 63 && std::chrono::steady_clock::now() > spinUntil) {
                std::unique_lock<std::mutex> guard(lock_);
                wake_.wait(guard, [&] { return stopping_.load() || ticket_.load() != seen; });
            } else {
                relax();
            }
            now = ticket_.load(std::memory_order_acquire);
        }
        if (stopping_.load()) return;
        seen = now;
        if (index < static_cast<int>(now & 0xFF)) {
            drain();
            finished_.fetch_add(1, std::memory_order_release);
            lastWanted = std::chrono::steady_clock::now();
        }
    }
}

void ThreadPool::run(int count, const std::function<void(int)>& task) {
    const int active = std::min(static_cast<int>(workers_.size()), count - 1);
    if (active <= 0) {
        for (int i = 0; i < count; ++i) task(i);
        return;
    }
    task_ = &task;
    count_ = count;
    next_.store(0, std::memory_order_relaxed);
    finished_.store(0, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> guard(lock_);  // a worker going to sleep sees the new ticket
        const uint64_t batch = (ticket_.load(std::memory_order_relaxed) >> 8) + 1;
        ticket_.store(batch << 8 | static_cast<uint64_t>(active), std::memory_order_release);
    }
    wake_.notify_all();
    drain();
    // The batch's workers have each taken their last task; none can still read task_ once they are done.
    while (finished_.load(std::memory_order_acquire) < active) relax();
}

namespace {

// A call has a task per shift and part of a tree (6 at the defaults); beyond 4 threads the 60-second
// run got no faster here (4: 44-54x real time, 8: 42-44x) and the spinning only costs cores.
constexpr int kDefaultThreadCap = 4;

int defaultThreads() {
    if (const char* env = std::getenv("QWCORE_THREADS")) {
        const int n = std::atoi(env);
        if (n > 0) return std::min(n, 64);
    }
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, kDefaultThreadCap);
}

std::unique_ptr<ThreadPool>& poolSlot() {
    static std::unique_ptr<ThreadPool> pool;
    return pool;
}

}  // namespace

std::mutex& sharedPoolUseLock() {
    static std::mutex lock;
    return lock;
}

ThreadPool& sharedPool() {
    auto& pool = poolSlot();
    if (!pool) pool = std::make_unique<ThreadPool>(defaultThreads());
    return *pool;
}

int setSharedPoolThreads(int threads) {
    std::lock_guard<std::mutex> guard(sharedPoolUseLock());
    poolSlot() = std::make_unique<ThreadPool>(threads > 0 ? std::min(threads, 64) : defaultThreads());
    return poolSlot()->threads();
}

}  // namespace qw
