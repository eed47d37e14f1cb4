#include "qwcore/ThreadPool.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace qw {

ThreadPool::ThreadPool(int threads) {
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
}

void ThreadPool::drain(const std::function<void(int)>& task, int count) {
    for (int i = next_.fetch_add(1); i < count; i = next_.fetch_add(1)) task(i);
}

void ThreadPool::work() {
    unsigned seen = 0;
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        wake_.wait(guard, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        const auto* task = task_;
        const int count = count_;
        guard.unlock();
        drain(*task, count);
        guard.lock();
        if (++finished_ == static_cast<int>(workers_.size())) done_.notify_one();
    }
}

void ThreadPool::run(int count, const std::function<void(int)>& task) {
    if (workers_.empty() || count <= 1) {
        for (int i = 0; i < count; ++i) task(i);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        task_ = &task;
        count_ = count;
        next_.store(0);
        finished_ = 0;
        ++generation_;
    }
    wake_.notify_all();
    drain(task, count);
    // Every worker takes part in every batch, so none can wake into a later one with this one's task.
    std::unique_lock<std::mutex> guard(lock_);
    done_.wait(guard, [&] { return finished_ == static_cast<int>(workers_.size()); });
    task_ = nullptr;
    count_ = 0;
}

namespace {

int defaultThreads() {
    if (const char* env = std::getenv("QWCORE_THREADS")) {
        const int n = std::atoi(env);
        if (n > 0) return std::min(n, 64);
    }
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, 8);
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
