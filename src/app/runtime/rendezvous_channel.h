#pragma once
// A channel without a buffer: send() hands one value to a receiver and returns only once the
// receiver has taken it, so the sender is paced by the receiver. Both ends give up when their
// stop token is triggered.
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

#include "platform/stop_wait.h"

namespace vorna {

template <class T>
class RendezvousChannel {
  public:
    // True when a receiver took the value; false when stopped first (the value is withdrawn).
    bool send(T value, std::stop_token stop) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait(lock, stop, [&] { return !slot_.has_value(); }))
            return false;
        slot_ = std::move(value);
        const uint64_t ticket = ++sent_;
        changed_.notifyAll();
        if (changed_.wait(lock, stop, [&] { return taken_ >= ticket; }))
            return true;
        slot_.reset();  // nobody took it: a later receiver must not see a stale value
        changed_.notifyAll();
        return false;
    }

    // The next value sent, or none when stopped first.
    std::optional<T> receive(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait(lock, stop, [&] { return slot_.has_value(); }))
            return std::nullopt;
        std::optional<T> value = std::move(slot_);
        slot_.reset();
        ++taken_;
        changed_.notifyAll();
        return value;
    }

  private:
    std::mutex mutex_;
    platform::StoppableCondition changed_;
    std::optional<T> slot_;
    uint64_t sent_ = 0;
    uint64_t taken_ = 0;
};

}  // namespace vorna
