// The waits a stop request ends early (platform/stop_wait.h), on every system: a stop from
// another thread while the waiter sleeps, a stop before the wait, and the plain ends.
#include "platform/stop_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vorna {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(StopWait, ASleepEndsAtItsDeadlineOrAtAStop) {
    std::stop_source never;
    const auto start = Clock::now();
    EXPECT_TRUE(platform::sleepUntil(never.get_token(), start + 30ms));
    EXPECT_GE(Clock::now() - start, 30ms);

    std::stop_source early;
    early.request_stop();
    EXPECT_FALSE(platform::sleepUntil(early.get_token(), Clock::now() + 1h));

    // Many short sleeps, each stopped from another thread while it runs: none may hang.
    for (int i = 0; i < 200; ++i) {
        std::jthread sleeper([](std::stop_token stop) {
            EXPECT_FALSE(platform::sleepUntil(stop, Clock::now() + 1h));
        });
        if (i % 2 == 0)
            std::this_thread::sleep_for(1ms);
    }  // each jthread asks its stop and joins here
}

TEST(StopWait, AConditionWaitEndsWhenReadyOrStopped) {
    std::mutex lock;
    platform::StoppableCondition changed;
    bool ready = false;
    std::jthread setter([&] {
        std::this_thread::sleep_for(10ms);
        std::lock_guard held(lock);
        ready = true;
        changed.notifyAll();
    });
    {
        std::unique_lock held(lock);
        EXPECT_TRUE(changed.wait(held, std::stop_token(), [&] { return ready; }));
    }

    for (int i = 0; i < 200; ++i) {
        std::atomic<bool> stopped = false;
        {
            std::jthread waiter([&](std::stop_token stop) {
                std::unique_lock held(lock);
                stopped = !changed.wait(held, stop, [] { return false; });
            });
            if (i % 2 == 0)
                std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(stopped);
    }
}

}  // namespace
}  // namespace vorna
