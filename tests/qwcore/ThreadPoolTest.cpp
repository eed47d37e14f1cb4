// The pool: every task runs once on any thread count, a throwing task reaches the caller only after
// every worker has let go of the batch, an idle pool sleeps, and the default follows QWCORE_THREADS, else
// the CPU affinity. A batch's windows go out once each, in runs of neighbours.
#include "qwcore/ThreadPool.h"

#include "qwcore/NeighbourRuns.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <sched.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

TEST(ThreadPool, RunsEveryTaskOnceWhateverTheThreadCount)
{
    for (int threads : {1, 2, 7}) {
        qw::ThreadPool pool(threads);
        for (int count : {0, 1, 2, 7, 100}) {
            std::vector<std::atomic<int>> runs(count);
            pool.run(count, [&](int i) { runs[i].fetch_add(1); });
            for (int i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << threads << " threads, task " << i;
        }
    }
}

// The task's state lives on the caller's stack: the call must not return, by value or by exception,
// while a worker still runs a task.
TEST(ThreadPool, AThrowingTaskReachesTheCallerAfterEveryWorkerIsDone)
{
    qw::ThreadPool pool(7);
    for (int thrower : {0, 1, 5, 39}) {  // task 0 is taken by the caller most often; later ones by workers
        std::atomic<int> inside{0};
        std::atomic<int> maxInsideAfter{0};
        try {
            pool.run(40, [&](int i) {
                inside.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                inside.fetch_sub(1);
                if (i == thrower) throw std::runtime_error("task failed");
            });
            ADD_FAILURE() << "no exception for task " << thrower;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "task failed");
            maxInsideAfter = inside.load();
        }
        EXPECT_EQ(maxInsideAfter.load(), 0) << "thrower " << thrower;
        // The pool stays usable.
        std::atomic<int> sum{0};
        pool.run(10, [&](int i) { sum.fetch_add(i); });
        EXPECT_EQ(sum.load(), 45);
    }
}

TEST(ThreadPool, AnIdlePoolSleeps)
{
    qw::ThreadPool pool(8);
    std::atomic<int> sum{0};
    pool.run(64, [&](int i) { sum.fetch_add(i); });
    const double before = processCpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Seven spinning workers would use about 1.4 s of processor time here.
    EXPECT_LT(processCpuSeconds() - before, 0.05);
}

// Every index once, whoever asks; a worker goes on from where it was except where it takes over the back
// half of another's run, which halves what is left each time; grains larger than a run change neither.
TEST(NeighbourRuns, HandsOutEveryIndexOnceInRunsOfNeighbours)
{
    for (int grain : {1, 4, 64}) {
        for (int workers : {1, 3, 7}) {
            for (int count : {0, 1, 5, 240}) {
                qw::NeighbourRuns runs(count, workers, grain);
                std::vector<int> seen(count, 0), last(workers, -2);
                int jumps = 0;
                // Worker w asks w + 1 times a round, so the fast ones run out first and take over.
                for (bool any = true; any;) {
                    any = false;
                    for (int w = 0; w < workers; ++w) {
                        for (int k = 0; k <= w; ++k) {
                            const int i = runs.next(w);
                            if (i < 0) continue;
                            any = true;
                            ASSERT_LT(i, count);
                            ++seen[i];
                            jumps += i != last[w] + 1 && last[w] != -2;
                            last[w] = i;
                        }
                    }
                }
                for (int i = 0; i < count; ++i) ASSERT_EQ(seen[i], 1) << workers << " " << count << " " << i;
                EXPECT_LE(jumps, workers * 8) << workers << " workers, " << count << ", grain " << grain;
                if (workers == 1) {
                    EXPECT_EQ(jumps, 0);
                }
            }
        }
    }
    qw::NeighbourRuns shared(1000, 4, 8);
    std::vector<std::atomic<int>> seen(1000);
    std::vector<std::thread> threads;
    for (int w = 0; w < 4; ++w) {
        threads.emplace_back([&, w] {
            for (int i = shared.next(w); i >= 0; i = shared.next(w)) seen[i].fetch_add(1);
        });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(seen[i].load(), 1) << i;
}

}  // namespace

// Under taskset or a container's CPU limit the default is the cores the process may use, not the
// machine's: more threads would only take turns.
TEST(ThreadPool, DefaultsToTheCoresTheProcessMayRunOn)
{
    if (std::getenv("QWCORE_THREADS")) GTEST_SKIP() << "QWCORE_THREADS sets the count";
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int threads = qw::setSharedPoolThreads(0);
    sched_setaffinity(0, sizeof all, &all);
    EXPECT_EQ(threads, 1);
    EXPECT_EQ(qw::setSharedPoolThreads(0), CPU_COUNT(&all));
}

// QWCORE_THREADS, when it holds a count, comes before the affinity, capped as qwSetThreadCount is.
TEST(ThreadPool, QwcoreThreadsSetsTheDefault)
{
    if (std::getenv("QWCORE_THREADS")) GTEST_SKIP() << "QWCORE_THREADS already set";
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    const struct {
        const char* value;
        int threads;
    } cases[] = {{"3", 3}, {"999", 256}, {"0", CPU_COUNT(&all)}, {"-2", CPU_COUNT(&all)}, {"many", CPU_COUNT(&all)}};
    for (const auto& c : cases) {
        setenv("QWCORE_THREADS", c.value, 1);
        EXPECT_EQ(qw::setSharedPoolThreads(0), c.threads) << c.value;
    }
    unsetenv("QWCORE_THREADS");
    EXPECT_EQ(qw::setSharedPoolThreads(0), CPU_COUNT(&all));
}
