// Work finished out of order whose results must be taken in order: threads mark items done as they
// finish them, and whichever finds the lock free takes the done prefix, item after item. A batch's
// surveys, made on every thread, so feed the run's noise floor in window order within the same round
// of the pool as the windows that wait for it (a round of their own cost a wake-up and a barrier per
// call: 15 threads took 0.3 ms over 240 surveys of 4 us).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace qw {

class InOrder {
public:
    // take(i) is called for i = 0 .. count - 1 in order, one call at a time, each once item i is done.
    // It must not throw.
    InOrder(int count, std::function<void(int)> take);

    // Marks item i done, and takes what is ready if no other thread is taking.
    void done(int i);
    // Until items 0 .. i are taken (taking on this thread meanwhile); false once abandon() was called.
    bool waitTaken(int i);
    // Ends every wait: a thread that failed leaves items that will never be done.
    void abandon() { abandoned_.store(true); }

private:
    void takeReady();

    int count_;
    std::function<void(int)> take_;
    std::unique_ptr<std::atomic<bool>[]> done_;
    std::atomic<int> taken_{0};
    std::atomic<bool> abandoned_{false};
    std::mutex taking_;
};

}  // namespace qw
