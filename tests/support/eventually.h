#pragma once
// Waiting in tests for something another thread or process does: the condition is polled
// until it holds or a generous deadline passes, so a slow machine never fails a test.
#include <chrono>
#include <functional>
#include <thread>

namespace vorna::test {

// True as soon as condition() holds; false when it still does not after deadline.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace vorna::test
