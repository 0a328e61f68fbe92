// The memory guard, the HTTP session renewal and the heap trim.
#include "generation/memory_guard.h"
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace sorvik::generation;

// `held` is taken before the reset and keeps its old id, which shows that a reset swaps in another
// client and leaves the one in use alone.
TEST(HttpSession, ResetReplacesTheConnectionObjectButACallKeepsItsOwn) {
    HttpSession s;
    const auto first = s.current_id();
    auto held = s.client();  // a call under way
    s.reset_session();
    const auto second = s.current_id();
    EXPECT_NE(first, second);
    EXPECT_EQ(held->id(), first);
    s.reset_session();
    EXPECT_NE(s.current_id(), second);
    EXPECT_EQ(s.resets(), 2);
}

TEST(MemoryGuard, CleansUpOnlyAboveTheLimitAndAlwaysRunsTheItem) {
    HttpSession session;
    std::vector<double> readings;
    double memory = 400;
    int dropped = 0;
    // Reads `memory` by reference, so the test sets the next figure by assignment, and `readings`
    // counts how often the guard looked.
    MemoryGuard guard(session, "Linux", [&] {
        readings.push_back(memory);
        return memory;
    });
    guard.add_cleanup([&] { ++dropped; });

    int runs = 0;
    // The item's own return value comes back through the guard: ++runs gives 1.
    EXPECT_EQ(guard.memory_limited(MemoryGuard::kItemLimitMb, [&] { return ++runs; }), 1);
    EXPECT_EQ(guard.deep_cleanups(), 0);
    EXPECT_EQ(session.resets(), 0);
    EXPECT_EQ(readings.size(), 1u);  // one reading per item, nothing more

    memory = 1500;  // stays high after the clean-up: the item runs anyway
    guard.memory_limited(MemoryGuard::kItemLimitMb, [&] { ++runs; });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(guard.deep_cleanups(), 1);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(session.resets(), 1);

    // The default limit of other operations is higher.
    memory = 1100;
    // The count stays at 1 from the 1500 reading, so 1100 did not trigger a clean-up under this
    // limit.
    guard.memory_limited(MemoryGuard::kDefaultLimitMb, [&] { ++runs; });
    EXPECT_EQ(guard.deep_cleanups(), 1);
}

// The reading is taken before the item, so when it throws the item is not run and the exception
// passes through.
TEST(MemoryGuard, AFailedReadingReachesTheCaller) {
    HttpSession session;
    MemoryGuard guard(session, "Linux", []() -> double { throw std::runtime_error("no /proc"); });
    bool ran = false;
    EXPECT_THROW(guard.memory_limited(1000, [&] { ran = true; }), std::runtime_error);
    EXPECT_FALSE(ran);
}

TEST(MemoryGuard, RealFiguresAndTrims) {
    const double mib = sorvik::platform::resident_memory_mib();
    EXPECT_GT(mib, 1.0);
    EXPECT_LT(mib, 100000.0);
    // Compared with availability rather than with true, so the test also holds where the heap
    // cannot be trimmed.
    EXPECT_EQ(sorvik::platform::heap_trim(), sorvik::platform::heap_trim_available());
    HttpSession session;
    MemoryGuard mac(session, "MacOS"), other(session, "Windows");
    mac.compress_memory();
    other.compress_memory();
    mac.force_memory_release();
    // Neither compressing nor a forced release on these two system names may renew the session.
    EXPECT_EQ(session.resets(), 0);
}
