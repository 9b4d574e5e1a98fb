/*
 * Checks that closures posted from a worker thread run on the GUI thread, in order, and only while
 * their receiver lives. Both tests join the worker before running the event loop, so everything is
 * queued by then.
 */
#include "app/threads/ui_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/wait_until.h"

namespace vorna {
namespace {

TEST(UiThread, PostsFromAnotherThreadRunInOrderOnTheGuiThread) {
    std::vector<int> seen;
    bool allOnGui = true;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) {
            postToUi([&, i] {
                // seen and allOnGui have no lock, as only these closures write them while the loop
                // runs.
                allOnGui = allOnGui && QThread::currentThread() == qApp->thread();
                seen.push_back(i);
            });
        }
    });
    poster.join();
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 100; }));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_TRUE(allOnGui);
}

TEST(UiThread, APostBoundToAReceiverIsDroppedOnceTheReceiverIsGone) {
    auto kept = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();
    std::vector<std::string> ran;
    std::thread poster([&] {
        postToUi(gone.get(), [&] { ran.push_back("gone"); });
        postToUi(kept.get(), [&] { ran.push_back("kept"); });
    });
    poster.join();
    // The event loop hasn't run since the posts, so the receiver goes while its closure is still
    // queued.
    gone.reset();
    ASSERT_TRUE(test::waitUntil([&] { return !ran.empty(); }));
    // The posts run in order, so once the later one has run the earlier one was dropped.
    EXPECT_EQ(ran, std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace vorna
