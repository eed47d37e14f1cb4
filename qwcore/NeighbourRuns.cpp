/*
 * Cuts 0 .. count - 1 into one run per worker, then moves a grain at a time into the worker's own
 * slot, taking the lock only when that slot is empty.
 */
#include "qwcore/NeighbourRuns.h"

#include <algorithm>

namespace qw {

NeighbourRuns::NeighbourRuns(int count, int workers, int grain)
    : grain_(std::max(1, grain)), taken_(static_cast<size_t>(workers)) {
    for (int w = 0; w < workers; ++w) {
        runs_.push_back({static_cast<int>(static_cast<long long>(count) * w / workers),
                         static_cast<int>(static_cast<long long>(count) * (w + 1) / workers)});
    }
}

int NeighbourRuns::next(int worker) {
    Taken& taken = taken_[worker];
    if (taken.next < taken.end) return taken.next++;
    std::lock_guard<std::mutex> guard(lock_);
    Run& own = runs_[worker];
    if (own.next == own.end) {
        Run* longest = &own;
        for (Run& run : runs_) {
            if (run.end - run.next > longest->end - longest->next) longest = &run;
        }
        if (longest->next == longest->end) return -1;
        // Rounding down gives the taker at least one index: of a run 7 .. 8 (end excluded) the
        // middle is 7, so its last index moves over.
        const int middle = longest->next + (longest->end - longest->next) / 2;
        own = {middle, longest->end};
        longest->end = middle;
    }
    taken = {own.next, std::min(own.end, own.next + grain_)};
    own.next = taken.end;
    return taken.next++;
}

}  // namespace qw
