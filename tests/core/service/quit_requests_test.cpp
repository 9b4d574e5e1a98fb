// SIGINT and SIGTERM as quit requests, through the platform seam.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace vorna {
namespace {

// The calls of onQuit, from whichever thread makes them.
struct Calls {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::thread::id> threads;

    // Called on the watch's thread while the test waits, so the list is changed under the lock.
    void note() {
        std::lock_guard guard(lock);
        threads.push_back(std::this_thread::get_id());
        changed.notify_all();
    }
    // The condition is checked before waiting, so calls made earlier count. False means that ten
    // seconds passed without enough of them.
    bool waitFor(size_t count) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10),
                                [&] { return threads.size() >= count; });
    }
};

// With a null new action, sigaction only reports the current one.
sighandler_t handlerOf(int signal) {
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

TEST(QuitRequests, EachSignalCallsOnQuitOnAnotherThreadAndTheEndRestoresTheDefault) {
    Calls calls;
    {
        auto watch = platform::watchQuitRequests([&calls] { calls.note(); });
        ASSERT_TRUE(watch) << watch.error().text;
        EXPECT_NE(handlerOf(SIGINT), SIG_DFL);
        EXPECT_NE(handlerOf(SIGTERM), SIG_DFL);
        ::raise(SIGTERM);
        // Handled before SIGTERM is raised again, because two pending signals of the same number
        // can merge into one.
        ASSERT_TRUE(calls.waitFor(1));
        ::raise(SIGINT);
        ::raise(SIGTERM);
        ASSERT_TRUE(calls.waitFor(3));
    }
    // The watch has ended with its scope, so the list is read without the lock.
    EXPECT_EQ(calls.threads.size(), 3u);
    for (const std::thread::id& thread : calls.threads)
        EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(handlerOf(SIGINT), SIG_DFL);
    EXPECT_EQ(handlerOf(SIGTERM), SIG_DFL);
}

TEST(QuitRequests, OneWatchAtATime) {
    auto first = platform::watchQuitRequests([] {});
    ASSERT_TRUE(first);
    const auto second = platform::watchQuitRequests([] {});
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().text.find("already"), std::string::npos);
    // Ending the first watch makes room for another.
    first->reset();
    EXPECT_TRUE(platform::watchQuitRequests([] {}));
}

}  // namespace
}  // namespace vorna
