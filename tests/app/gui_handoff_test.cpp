#include "app/threads/gui_handoff.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "app/wait_until.h"
#include "platform/stop_wait.h"

namespace vorna {
namespace {

bool isGuiThread() {
    return QThread::currentThread() == qApp->thread();
}

// Runs the GUI thread until every closure handed over so far has run or been dropped: they run
// in order, so a closure handed over last has run only after all of them.
void runHandedOver() {
    QObject guard;
    bool ran = false;
    onGui(&guard, [&ran] { ran = true; });
    ASSERT_TRUE(test::waitUntil([&] { return ran; }));
}

TEST(OnGui, ClosuresRunOnTheGuiThreadInTheOrderHandedOver) {
    QObject guard;
    std::vector<int> seen;
    bool allOnGui = true;
    const auto note = [&](int i) {
        return [&, i] {
            allOnGui = allOnGui && isGuiThread();
            seen.push_back(i);
        };
    };
    // One from the GUI thread itself does not run at once: it waits for its turn too.
    onGui(&guard, note(0));
    EXPECT_TRUE(seen.empty());
    std::thread worker([&] {
        for (int i = 1; i <= 100; ++i)
            onGui(&guard, note(i));
    });
    worker.join();
    onGui(&guard, note(101));
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 102; }));
    for (int i = 0; i <= 101; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_TRUE(allOnGui);
}

TEST(OnGui, AClosureIsDroppedOnceItsGuardIsGone) {
    auto kept = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();
    std::vector<std::string> ran;
    std::thread worker([&] {
        onGui(gone.get(), [&] { ran.push_back("gone"); });
        onGui(kept.get(), [&] { ran.push_back("kept"); });
    });
    worker.join();
    gone.reset();
    ASSERT_TRUE(test::waitUntil([&] { return !ran.empty(); }));
    // They run in order, so once the later one has run the earlier one was dropped.
    EXPECT_EQ(ran, std::vector<std::string>{"kept"});
    onGui(nullptr, [&] { ran.push_back("no guard"); });
    runHandedOver();
    EXPECT_EQ(ran, std::vector<std::string>{"kept"});
}

TEST(OnGui, AGuardMadeOnAWorkerThreadIsFollowedOnTheGuiThread) {
    std::vector<std::string> ran;
    QObject* guard = nullptr;
    std::thread maker([&] {
        guard = new QObject;
        guard->moveToThread(qApp->thread());
        onGui(guard, [&] { ran.push_back("while it lives"); });
    });
    maker.join();
    ASSERT_TRUE(test::waitUntil([&] { return !ran.empty(); }));
    std::thread late([&] { onGui(guard, [&] { ran.push_back("after it went"); }); });
    late.join();
    delete guard;
    runHandedOver();
    EXPECT_EQ(ran, std::vector<std::string>{"while it lives"});
}

TEST(Workers, TheFinishRunsOnTheGuiThreadWithTheWorksResult) {
    QObject guard;
    Workers workers;
    std::atomic<bool> workOnGui = true;
    bool finishOnGui = false;
    std::unique_ptr<int> got;  // a result that can only be moved
    workers.run(
        [&] {
            workOnGui = isGuiThread();
            return std::make_unique<int>(42);
        },
        &guard,
        [&](std::unique_ptr<int> result) {
            finishOnGui = isGuiThread();
            got = std::move(result);
        });
    ASSERT_TRUE(test::waitUntil([&] { return got != nullptr; }));
    EXPECT_EQ(*got, 42);
    EXPECT_FALSE(workOnGui);
    EXPECT_TRUE(finishOnGui);

    // Work without a result, and work without a finish.
    bool finished = false;
    std::atomic<int> works = 0;
    workers.run([&] { ++works; }, &guard, [&] { finished = works == 1; });
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    workers.run([&] { ++works; });
    workers.stopAndWait();
    EXPECT_EQ(works, 2);
}

TEST(Workers, AFinishIsDroppedWhenItsGuardGoesWhileTheWorkRuns) {
    auto guard = std::make_unique<QObject>();
    Workers workers;
    std::binary_semaphore release(0);
    bool finished = false;
    workers.run([&] { release.acquire(); }, guard.get(), [&] { finished = true; });
    guard.reset();
    release.release();
    workers.stopAndWait();
    runHandedOver();
    EXPECT_FALSE(finished);
}

TEST(Workers, GoOnlyOnceEveryWorkerHasEnded) {
    std::atomic<bool> stoppedByToken = false;
    std::atomic<bool> endedByItself = false;
    {
        Workers workers;
        // One waits for nothing but its stop token, as a wait on the network could.
        workers.run([&](std::stop_token stop) {
            std::mutex lock;
            platform::StoppableCondition never;
            std::unique_lock held(lock);
            never.wait(held, stop, [] { return false; });
            stoppedByToken = stop.stop_requested();
        });
        // One ignores the token and takes a while.
        workers.run([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            endedByItself = true;
        });
    }
    EXPECT_TRUE(stoppedByToken);
    EXPECT_TRUE(endedByItself);
}

TEST(Workers, AFinishedWorkerMakesRoomForTheNext) {
    QObject guard;
    Workers workers;
    int finished = 0;
    // One after another, as taps come: each finished worker's thread is joined by the next run.
    for (int i = 0; i < 50; ++i) {
        workers.run([] {}, &guard, [&] { ++finished; });
        ASSERT_TRUE(test::waitUntil([&] { return finished == i + 1; }));
    }
}

TEST(Workers, AHoldingActionDisablesItsWindowUntilItsFinishHasRun) {
    QWidget window;
    Workers workers;
    std::binary_semaphore release(0);
    bool enabledDuringFinish = true;
    bool finished = false;
    runHoldingWindow(
        &window, workers, [&] { release.acquire(); },
        [&] {
            enabledDuringFinish = window.isEnabled();
            finished = true;
        });
    EXPECT_FALSE(window.isEnabled());
    release.release();
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    EXPECT_FALSE(enabledDuringFinish);
    EXPECT_TRUE(window.isEnabled());
}

TEST(LatestValue, AGuiThreadThatFallsBehindIsShownOnlyTheNewestValue) {
    QObject guard;
    std::vector<int> shown;
    bool allOnGui = true;
    LatestValue<int> slot(&guard, [&](const int& value) {
        allOnGui = allOnGui && isGuiThread();
        shown.push_back(value);
    });
    std::thread producer([&] {
        for (int i = 1; i <= 1000; ++i)
            slot.store(i);
    });
    producer.join();
    runHandedOver();
    EXPECT_EQ(shown, std::vector<int>{1000});
    // Once shown, the next value is handed over again.
    slot.store(1001);
    runHandedOver();
    EXPECT_EQ(shown, (std::vector<int>{1000, 1001}));
    EXPECT_EQ(slot.newest(), 1001);
    EXPECT_TRUE(allOnGui);
}

TEST(LatestValue, NothingIsShownOnceTheGuardIsGone) {
    auto guard = std::make_unique<QObject>();
    int shown = 0;
    auto slot = std::make_unique<LatestValue<int>>(guard.get(), [&](const int&) { ++shown; });
    slot->store(1);
    guard.reset();
    // The closure on its way outlives the slot too.
    slot.reset();
    runHandedOver();
    EXPECT_EQ(shown, 0);
}

TEST(LatestValue, WithoutAGuardItKeepsTheNewestForItsReaders) {
    LatestValue<std::shared_ptr<const std::string>> slot;
    EXPECT_EQ(slot.newest(), nullptr);
    std::thread producer([&] {
        for (int i = 1; i <= 100; ++i)
            slot.store(std::make_shared<const std::string>(std::to_string(i)));
    });
    producer.join();
    ASSERT_NE(slot.newest(), nullptr);
    EXPECT_EQ(*slot.newest(), "100");
}

}  // namespace
}  // namespace vorna
