#include "qwcore/InOrder.h"

#include <thread>
#include <utility>

namespace qw {

InOrder::InOrder(int count, std::function<void(int)> take)
    : count_(count), take_(std::move(take)), done_(std::make_unique<std::atomic<bool>[]>(count)) {
    for (int i = 0; i < count; ++i) done_[i].store(false, std::memory_order_relaxed);
}

void InOrder::done(int i) {
    done_[i].store(true, std::memory_order_release);
    takeReady();
}

// An item marked done while another thread held the lock is taken by the next caller: every waiter
// calls this in its loop, so nothing done stays untaken while anyone waits for it.
void InOrder::takeReady() {
    // Only read while the next item is not done, so that waiters do not take the lock's line in turns.
    const int next = taken_.load(std::memory_order_acquire);
    if (next >= count_ || !done_[next].load(std::memory_order_acquire)) return;
    std::unique_lock<std::mutex> guard(taking_, std::try_to_lock);
    if (!guard.owns_lock()) return;
    int i = taken_.load(std::memory_order_relaxed);
    for (; i < count_ && done_[i].load(std::memory_order_acquire); ++i) take_(i);
    taken_.store(i, std::memory_order_release);
}

bool InOrder::waitTaken(int i) {
    for (int spins = 1; taken_.load(std::memory_order_acquire) <= i; ++spins) {
        if (abandoned_.load(std::memory_order_relaxed)) return false;
        takeReady();
        // On a busy host the thread that holds the missing item may be waiting for a core.
        if (spins % 64 == 0) {
            std::this_thread::yield();
        } else {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    }
    return true;
}

}  // namespace qw
