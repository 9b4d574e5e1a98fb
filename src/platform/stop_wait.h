#pragma once
// Waits that a stop request ends early: a sleep until a moment, and a wait for a condition.
//
// On Linux a stop wakes the waiter at once, through the C++ library's own stop callback. The
// Windows build's libstdc++ 12 has no futex to wait on: the semaphore with which a stop
// callback's destruction waits for a callback still running on the stopping thread can lose its
// wake-up there, and the waiter then hangs for ever (a worker stuck in ~stop_callback inside
// condition_variable_any::wait, its owner in join()). So on Windows the waits use no stop
// callback: they look at the stop token themselves, every 50 ms.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

namespace vorna::platform {

class StoppableCondition {
  public:
    // Waits, with lock held around each look, until ready() holds or a stop is asked. True when
    // ready() holds.
    bool wait(std::unique_lock<std::mutex>& lock, std::stop_token stop,
              const std::function<bool()>& ready);
    void notifyAll() { changed_.notify_all(); }

  private:
    std::condition_variable_any changed_;
};

// Sleeps until deadline. False when a stop was asked before or during the sleep.
bool sleepUntil(std::stop_token stop, std::chrono::steady_clock::time_point deadline);

}  // namespace vorna::platform
