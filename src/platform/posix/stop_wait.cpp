// Stoppable waits where the C++ library's stop callbacks can be trusted (platform/stop_wait.h).
#include "platform/stop_wait.h"

namespace vorna::platform {

bool StoppableCondition::wait(std::unique_lock<std::mutex>& lock, std::stop_token stop,
                              const std::function<bool()>& ready) {
    return changed_.wait(lock, stop, ready);
}

bool sleepUntil(std::stop_token stop, std::chrono::steady_clock::time_point deadline) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_until(lock, stop, deadline, [] { return false; });
    return !stop.stop_requested();
}

}  // namespace vorna::platform
