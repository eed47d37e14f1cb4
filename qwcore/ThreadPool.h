// The library's own workers. The calling thread takes part; run() returns when every task is done, so
// nothing runs between calls. Idle workers spin for a few tens of microseconds (a call makes several
// batches in a row) and then sleep on a condition variable, so an idle pool costs no processor time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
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
    // Calls task(0) .. task(count - 1), each at most once, on the calling thread and up to count - 1
    // workers, and returns when none is running any more. When a task throws, the tasks not yet begun
    // are skipped and the first exception is rethrown here, on the calling thread, after every worker
    // has let go of the task.
    void run(int count, const std::function<void(int)>& task);

private:
    void work();
    void drain();

    std::vector<std::thread> workers_;
    std::mutex lock_;
    std::condition_variable wake_;  // workers: a new batch, or stopping
    std::condition_variable done_;  // the caller: the last worker of a batch left it
    // The batch: written by run() before wanted_ lets workers in, read by those that got a place.
    const std::function<void(int)>* task_ = nullptr;
    int count_ = 0;
    std::atomic<int> wanted_{0};    // places left in the batch (0 once the caller closed it)
    std::atomic<int> working_{0};   // workers inside a batch or about to claim a place
    std::atomic<int> sleeping_{0};  // workers waiting on wake_
    std::exception_ptr error_;      // under the lock
    std::atomic<int> next_{0};
    std::atomic<bool> failed_{false};
    std::atomic<uint64_t> generation_{0};
    std::atomic<bool> stopping_{false};
};

// The process-wide pool; its size is QWCORE_THREADS when set, else the cores the process may run on, or what
// qwSetThreadCount chose. Calls hold sharedPoolUseLock() while they use it; a call that finds it taken
// runs alone. sharedPool() makes the pool when first called; sharedPoolThreads() is its size, made or not.
ThreadPool& sharedPool();
int sharedPoolThreads();
std::mutex& sharedPoolUseLock();
int setSharedPoolThreads(int threads);

}  // namespace qw
