// Control+C, Control+Break and the console's closing as quit requests, through the platform
// seam.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/platform.h"

namespace vorna {
namespace {

TEST(QuitRequests, ControlBreakCallsOnQuitInsteadOfEndingTheProcess) {
    std::mutex lock;
    std::condition_variable called;
    int calls = 0;
    auto watch = platform::watchQuitRequests([&] {
        std::lock_guard guard(lock);
        ++calls;
        called.notify_all();
    });
    ASSERT_TRUE(watch) << watch.error().text;
    // Sent to every process of this console. Without one (Wine under CTest has none to give)
    // there is nothing to send the event to.
    if (!::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0))
        GTEST_SKIP() << "this process has no console";
    std::unique_lock guard(lock);
    EXPECT_TRUE(called.wait_for(guard, std::chrono::seconds(10), [&] { return calls == 1; }));
}

TEST(QuitRequests, OneWatchAtATime) {
    auto first = platform::watchQuitRequests([] {});
    ASSERT_TRUE(first) << first.error().text;
    const auto second = platform::watchQuitRequests([] {});
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().text.find("already"), std::string::npos);
    first->reset();
    EXPECT_TRUE(platform::watchQuitRequests([] {}));
}

}  // namespace
}  // namespace vorna
