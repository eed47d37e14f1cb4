// The library's own workers for the independent analyses of one call. The calling thread takes part;
// run() returns when every task is done, so nothing runs between calls.
#pragma once

#include <atomic>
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
    // Calls task(0) .. task(count - 1), each once, on any of the threads.
    void run(int count, const std::function<void(int)>& task);

private:
    void work();
    void drain(const std::function<void(int)>& task, int count);

    std::vector<std::thread> workers_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int)>* task_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
    int finished_ = 0;         // workers done with the current batch; a batch ends when all are
    unsigned generation_ = 0;  // batches started
    bool stopping_ = false;
};

// The process-wide pool; its size is QWCORE_THREADS when set, else the cores up to 8, or what
// qwSetThreadCount chose. Calls hold `useLock()` while they use it; a call that finds it taken runs alone.
ThreadPool& sharedPool();
std::mutex& sharedPoolUseLock();
int setSharedPoolThreads(int threads);

}  // namespace qw
