#include "platform/thread_share.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace sorvik::platform {
namespace {

// Every index runs exactly once, whatever the count against the number of workers.
TEST(ThreadShare, EveryIndexRunsOnce) {
    for (const std::size_t count : {0u, 1u, 2u, 7u, 64u, 1000u}) {
        std::vector<std::atomic<int>> runs(count);
        run_on_threads(count, [&](std::size_t k) { ++runs[k]; });
        for (std::size_t k = 0; k < count; ++k) ASSERT_EQ(runs[k].load(), 1) << "index " << k << " of " << count;
    }
}

// Calls made from inside a call, and from several threads at once, with far more indices waiting
// than there are workers: the caller takes what no worker takes, so nothing waits for ever.
TEST(ThreadShare, NestedAndConcurrentCallsAllFinish) {
    std::atomic<long> inner{0};
    const auto outer = [&] {
        run_on_threads(16, [&](std::size_t) {
            run_on_threads(16, [&](std::size_t) {
                run_on_threads(4, [&](std::size_t) { ++inner; });
            });
        });
    };
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; ++c) callers.emplace_back([&] {
        for (int round = 0; round < 5; ++round) outer();
    });
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(inner.load(), 4L * 5 * 16 * 16 * 4);
}

// An exception leaves the call once the other indices have run; the first one thrown is the one
// seen, and the workers go on serving later calls.
TEST(ThreadShare, AnExceptionComesOutAfterTheOtherIndices) {
    std::atomic<int> ran{0};
    EXPECT_THROW(run_on_threads(50,
                                [&](std::size_t k) {
                                    ++ran;
                                    if (k == 17) throw std::runtime_error("index 17");
                                }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 50);

    try {
        run_on_threads(8, [](std::size_t k) { throw std::runtime_error("index " + std::to_string(k)); });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("index ", 0), 0u) << e.what();
    }

    std::atomic<int> after{0};
    run_on_threads(100, [&](std::size_t) { ++after; });
    EXPECT_EQ(after.load(), 100);
}

// With a worker to be had, the indices of one call run at the same time on two threads: each of
// the two waits until both have started (a pool that left the work to the caller would never get
// there; the deadline only ends such a failure).
TEST(ThreadShare, TwoIndicesRunAtOnceOnTwoThreads) {
    if (shared_worker_count() == 0) GTEST_SKIP() << "one core: no worker thread";
    std::mutex m;
    std::condition_variable cv;
    int started = 0;
    bool both = true;
    std::set<std::thread::id> threads;
    run_on_threads(2, [&](std::size_t) {
        std::unique_lock lock(m);
        ++started;
        threads.insert(std::this_thread::get_id());
        cv.notify_all();
        if (!cv.wait_for(lock, std::chrono::seconds(60), [&] { return started == 2; })) both = false;
    });
    EXPECT_TRUE(both);
    EXPECT_EQ(threads.size(), 2u);
}


// A group's tasks all run, those no worker took on the waiting thread; with a bound, the producer
// never has more than that many tasks waiting.
TEST(ThreadShare, TaskGroupRunsEveryTaskWithinItsBound) {
    for (const std::size_t bound : {std::size_t{1}, std::size_t{3}, static_cast<std::size_t>(-1)}) {
        std::vector<std::atomic<int>> runs(500);
        std::atomic<int> in_hand{0}, most{0};
        TaskGroup group(bound);
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const int now = ++in_hand;
            for (int m = most.load(); now > m && !most.compare_exchange_weak(m, now);) {
            }
            group.run([&, k] {
                --in_hand;
                ++runs[k];
            });
        }
        group.wait();
        for (std::size_t k = 0; k < runs.size(); ++k) ASSERT_EQ(runs[k].load(), 1) << "task " << k << ", bound " << bound;
        // Tasks taken but not yet begun count as in hand too: at most the bound, one running on each
        // worker and the one being added.
        if (bound != static_cast<std::size_t>(-1)) {
            EXPECT_LE(static_cast<std::size_t>(most.load()), bound + shared_worker_count() + 1) << "bound " << bound;
        }
    }
}

// A task's exception comes out of wait() after the others; a group left without wait() (as on an
// exception) drops what no thread took and waits for what runs, and a group can be waited for
// again after more tasks.
TEST(ThreadShare, TaskGroupExceptionsAndLeavingEarly) {
    std::atomic<int> ran{0};
    {
        TaskGroup group;
        for (int k = 0; k < 40; ++k) group.run([&, k] {
            ++ran;
            if (k == 5) throw std::runtime_error("task 5");
        });
        EXPECT_THROW(group.wait(), std::runtime_error);
        EXPECT_EQ(ran.load(), 40);
        for (int k = 0; k < 10; ++k) group.run([&] { ++ran; });
        group.wait();
        EXPECT_EQ(ran.load(), 50);
    }
    std::atomic<int> started{0};
    {
        TaskGroup group;
        for (int k = 0; k < 200; ++k) group.run([&] { ++started; });
    }  // no wait(): nothing runs after this point
    const int seen = started.load();
    run_on_threads(64, [](std::size_t) {});
    EXPECT_EQ(started.load(), seen);
    EXPECT_LE(seen, 200);
}

}  // namespace
}  // namespace sorvik::platform
