#include "app/ui_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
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

}  // namespace
}  // namespace vorna
