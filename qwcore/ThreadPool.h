// The library's own workers for the independent analyses of one call. The calling thread takes part;
// run() returns when every task is done, so nothing runs between calls. Workers spin for a moment after
// a batch before they sleep, as the engine's next call follows within microseconds.
#pragma once

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qw {

class ThreadPool {
public:
    explicit ThreadPool(int threads);  // threads - 1 workers
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int threads() const { return static_cast<int>(workers_.size()) + 1; }
    // Calls task(0) .. task(count - 1), each once, on the calling thread and up to count - 1 workers.
    void run(int count, const std::function<void(int)>& task);

private:
    void work(int index);
    void drain();

    std::vector<std::thread> workers_;
    std::mutex lock_;
    std::condition_variable wake_;
    // Written by run() while every worker is idle, published by the generation.
    const std::function<void(int)>* task_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
    std::atomic<int> finished_{0};
    // The batch number times 256 plus the number of workers (0, 1, ...) that take part in it, in one
    // word, so that a worker sees the two together.
    std::atomic<uint64_t> ticket_{0};
    std::atomic<bool> stopping_{false};
};

// The process-wide pool; its size is QWCORE_THREADS when set, else the cores up to 4, or what
// qwSetThreadCount chose. Calls hold sharedPoolUseLock() while they use it; a call that finds it taken
// runs alone.
ThreadPool& sharedPool();
std::mutex& sharedPoolUseLock();
int setSharedPoolThreads(int threads);

}  // namespace qw
