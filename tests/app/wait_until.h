#pragma once
// Waiting on a condition in the GUI tests: the event loop keeps running (queued closures,
// timers, posted events) until the condition holds or a generous deadline passes. Use it
// inside ASSERT_TRUE / EXPECT_TRUE: Qt Test's QTRY macros report to Qt Test's own log, not to
// gtest, so a failure there would let the test pass.
#include <QTest>
#include <chrono>

namespace vorna::test {

// Runs the event loop until done() holds; false when the deadline passed first.
template <class Done>
bool waitUntil(Done done, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QTest::qWait(5);
    }
    return true;
}

}  // namespace vorna::test
