#include "qwcore/ThreadPool.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sched.h>
#include <utility>

namespace qw {

namespace {

// Long enough to bridge the gap between the batches of one call and between calls of a run, short
// enough that a pool left idle is asleep at once.
constexpr auto kSpinTime = std::chrono::microseconds(50);

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins until ready() or kSpinTime has passed; returns ready().
template <class Ready> bool spinFor(Ready ready) {
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    for (int spins = 1;; ++spins) {
        if (ready()) return true;
        if (spins % 64 == 0 && std::chrono::steady_clock::now() > until) return ready();
        relax();
    }
}

}  // namespace

ThreadPool::ThreadPool(int threads) {
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

ThreadPool::~ThreadPool() {
    stopping_.store(true);
    generation_.fetch_add(1);
    { std::lock_guard<std::mutex> guard(lock_); }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
}

void ThreadPool::drain() {
    for (int i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) {
        if (failed_.load(std::memory_order_relaxed)) continue;
        try {
            (*task_)(i);
        } catch (...) {
            std::lock_guard<std::mutex> guard(lock_);
            if (!error_) error_ = std::current_exception();
            failed_.store(true, std::memory_order_relaxed);
        }
    }
}

// Joining a batch takes no lock, so that workers arriving together do not queue on it at every batch's
// start and end; the lock guards only sleep and wake.
void ThreadPool::work() {
    uint64_t seen = 0;
    auto moved = [&] { return generation_.load(std::memory_order_acquire) != seen; };
    for (;;) {
        if (!spinFor(moved)) {
            std::unique_lock<std::mutex> guard(lock_);
            sleeping_.fetch_add(1);
            wake_.wait(guard, moved);
            sleeping_.fetch_sub(1);
        }
        seen = generation_.load(std::memory_order_acquire);
        if (stopping_.load()) return;
        // Counted as working before claiming a place, so that a caller closing the batch waits for us.
        working_.fetch_add(1);
        int wanted = wanted_.load();
        while (wanted > 0 && !wanted_.compare_exchange_weak(wanted, wanted - 1)) {
        }
        if (wanted > 0) drain();
        if (working_.fetch_sub(1) == 1) {
            std::lock_guard<std::mutex> guard(lock_);
            done_.notify_one();
        }
    }
}

void ThreadPool::run(int count, const std::function<void(int)>& task) {
    const int active = std::min(static_cast<int>(workers_.size()), count - 1);
    task_ = &task;
    count_ = count;
    next_.store(0);
    failed_.store(false);
    {
        std::lock_guard<std::mutex> guard(lock_);
        error_ = nullptr;
    }
    if (active > 0) {
        wanted_.store(active);
        generation_.fetch_add(1);
        if (sleeping_.load() > 0) {
            { std::lock_guard<std::mutex> guard(lock_); }
            wake_.notify_all();
        }
    }
    drain();
    // Close the batch: a worker that comes from now on does not join it. Then wait for those inside.
    wanted_.store(0);
    if (!spinFor([&] { return working_.load(std::memory_order_acquire) == 0; })) {
        std::unique_lock<std::mutex> guard(lock_);
        done_.wait(guard, [&] { return working_.load() == 0; });
    }
    task_ = nullptr;
    std::lock_guard<std::mutex> guard(lock_);
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

namespace {

int defaultThreads() {
    if (const char* env = std::getenv("QWCORE_THREADS")) {
        const int n = std::atoi(env);
        if (n > 0) return std::min(n, 256);
    }
    // The cores this process may run on, not the machine's: under taskset or a container's CPU limit
    // more threads than that only take turns.
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::clamp(CPU_COUNT(&cores), 1, 256);
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// The pool is made when a call first has work for more than one thread: a short file, or a run on one
// thread, starts none.
struct SharedPool {
    std::unique_ptr<ThreadPool> pool;
    int threads = 0;  // 0: the default, read when first asked for
};

SharedPool& shared() {
    static SharedPool slot;
    return slot;
}

}  // namespace

std::mutex& sharedPoolUseLock() {
    static std::mutex lock;
    return lock;
}

int sharedPoolThreads() {
    SharedPool& s = shared();
    if (s.threads == 0) s.threads = defaultThreads();
    return s.threads;
}

ThreadPool& sharedPool() {
    SharedPool& s = shared();
    if (!s.pool) s.pool = std::make_unique<ThreadPool>(sharedPoolThreads());
    return *s.pool;
}

int setSharedPoolThreads(int threads) {
    std::lock_guard<std::mutex> guard(sharedPoolUseLock());
    SharedPool& s = shared();
    s.pool.reset();
    s.threads = threads > 0 ? std::min(threads, 256) : defaultThreads();
    return s.threads;
}

}  // namespace qw
