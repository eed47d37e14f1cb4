// Hands out the windows of a batch so that each worker goes through neighbours in order (a window
// takes from its tree what it shares with the one before it, where both are on one workspace) and
// still no worker waits while another has work: worker w starts on the w-th of equal runs, and one
// whose run is done takes the back half of the longest run left. Indices leave the shared runs a grain
// at a time, so that narrow windows, a few microseconds each, do not queue on the lock for every one.
#pragma once

#include <mutex>
#include <vector>

namespace qw {

class NeighbourRuns {
public:
    NeighbourRuns(int count, int workers, int grain = 1);
    // The next index for `worker` (0 .. workers - 1), or -1 once every index was handed out.
    int next(int worker);

private:
    struct Run {
        int next;
        int end;
    };
    // What a worker took and has not yet handed out; its own, so read without the lock.
    struct alignas(64) Taken {
        int next = 0;
        int end = 0;
    };
    int grain_;
    std::mutex lock_;
    std::vector<Run> runs_;
    std::vector<Taken> taken_;
};

}  // namespace qw
