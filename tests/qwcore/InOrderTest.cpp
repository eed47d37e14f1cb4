// Items finished out of order on several threads are taken in order, each once, and a wait ends when
// its prefix is taken or the work is abandoned.
#include "qwcore/InOrder.h"

#include "qwcore/ThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <random>
#include <vector>

namespace {

TEST(InOrder, TakesItemsFinishedOutOfOrderInOrderEachOnce)
{
    qw::ThreadPool pool(7);
    for (int count : {1, 2, 100, 1000}) {
        std::vector<int> order(count);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(count));
        std::vector<int> taken;
        qw::InOrder inOrder(count, [&](int i) { taken.push_back(i); });
        std::atomic<int> next{0};
        std::atomic<int> early{0};  // a wait that failed
        // As a batch uses it: every item is handed out before anyone waits, then each waits on its last.
        pool.run(7, [&](int) {
            int last = -1;
            for (int k = next.fetch_add(1); k < count; k = next.fetch_add(1)) {
                inOrder.done(order[k]);
                last = std::max(last, order[k]);
            }
            if (last >= 0 && !inOrder.waitTaken(last)) early.fetch_add(1);
        });
        std::vector<int> expected(count);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(taken, expected) << count << " items";
        EXPECT_EQ(early.load(), 0) << count << " items";
    }
}

TEST(InOrder, AbandonEndsAWaitForAnItemNeverDone)
{
    qw::InOrder inOrder(3, [](int) {});
    inOrder.done(0);
    inOrder.done(2);
    EXPECT_TRUE(inOrder.waitTaken(0));
    inOrder.abandon();
    EXPECT_FALSE(inOrder.waitTaken(2));
}

}  // namespace
