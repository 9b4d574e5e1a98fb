// Stoppable waits without std::stop_callback (platform/stop_wait.h says why): the stop token is
// looked at every slice.
#include "platform/stop_wait.h"

#include <algorithm>
#include <thread>

namespace vorna::platform {

namespace {
constexpr std::chrono::milliseconds slice{50};
}  // namespace

bool StoppableCondition::wait(std::unique_lock<std::mutex>& lock, std::stop_token stop,
                              const std::function<bool()>& ready) {
    while (!ready()) {
        if (stop.stop_requested())
            return false;
        changed_.wait_for(lock, slice);
    }
    return true;
}

bool sleepUntil(std::stop_token stop, std::chrono::steady_clock::time_point deadline) {
    while (!stop.stop_requested()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return true;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(deadline - now, slice));
    }
    return false;
}

}  // namespace vorna::platform
