/*
 * Runs a CRpcThread worker that spins on a shared atomic flag and returns 42, to check what Join
 * reports: -1 when its wait runs out, 0 once the thread has ended, and 0 straight away when joined
 * again afterwards. It also checks that RpcCurrentThreadId is nonzero, differs on another
 * std::thread and gives the same value twice on one thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "transport/RpcThread.h"

namespace {

TEST(Thread, JoinReportsEndTimeOutAndAlreadyFinished) {
    std::atomic<bool> release{false};
    CRpcThread thread;
    ASSERT_EQ(thread.Create(
                  [](void* arg) -> std::uint32_t {
                      while (!static_cast<std::atomic<bool>*>(arg)->load())
                          std::this_thread::sleep_for(std::chrono::milliseconds(1));
                      return 42;
                  },
                  &release, RPC_PRIORITY_NORMAL),
              RPC_S_THREAD_CREATED);
    // The worker keeps looping until release is set, so a 20 ms wait can only time out.
    EXPECT_EQ(thread.Join(20), -1);
    release = true;
    EXPECT_EQ(thread.Join(RPC_INFINITE), 0);
    EXPECT_TRUE(thread.IsFinished());
    EXPECT_EQ(thread.ExitValue(), 42u);

    const auto start = std::chrono::steady_clock::now();
    // The 5000 ms timeout is far above the 100 ms bound, so passing shows that a Join on an ended
    // thread does not wait.
    EXPECT_EQ(thread.Join(5000), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

TEST(Thread, IdsAreDistinctPerThreadAndStable) {
    const std::uint32_t mine = RpcCurrentThreadId();
    std::uint32_t other = 0;
    std::thread([&] { other = RpcCurrentThreadId(); }).join();
    EXPECT_NE(mine, 0u);
    EXPECT_NE(other, mine);
    EXPECT_EQ(RpcCurrentThreadId(), mine);
}

}  // namespace
