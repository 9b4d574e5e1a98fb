#include "core/traffic/rate_history.h"

#include <limits>

namespace vorna {

namespace {

// Bytes per second between two totals, whole; 0 when the total went back, the largest value
// when it does not fit.
uint64_t perSecond(uint64_t before, uint64_t after, std::chrono::nanoseconds elapsed) {
    if (after < before)
        return 0;
    const long double bytes = static_cast<long double>(after - before);
    const long double rate = bytes * 1e9L / static_cast<long double>(elapsed.count());
    constexpr uint64_t largest = std::numeric_limits<uint64_t>::max();
    return rate >= static_cast<long double>(largest) ? largest : static_cast<uint64_t>(rate);
}

}  // namespace

void RateHistory::add(const SNetIOStat& counters, TrafficClock::time_point at) {
    const Previous current{counters.BytesSent, counters.BytesRecv, at};
    if (!previous_ || at <= previous_->at) {
        previous_ = current;
        return;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(at - previous_->at);
    ring_[next_] = RateSample{at, perSecond(previous_->sent, current.sent, elapsed),
                              perSecond(previous_->received, current.received, elapsed)};
    next_ = (next_ + 1) % ring_.size();
    if (count_ < ring_.size())
        ++count_;
    previous_ = current;
}

std::vector<RateSample> RateHistory::samples() const {
    std::vector<RateSample> held;
    held.reserve(count_);
    const size_t oldest = (next_ + ring_.size() - count_) % ring_.size();
    for (size_t i = 0; i < count_; ++i)
        held.push_back(ring_[(oldest + i) % ring_.size()]);
    return held;
}

}  // namespace vorna
