#pragma once
// An adapter's bytes per second over the last five minutes, made from the cumulative counters
// the traffic sampler reads each second: the members view draws it. A fixed ring per adapter,
// so the memory it takes never grows with the time the program runs.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/net_io_stat.h"

namespace vorna {

using TrafficClock = std::chrono::steady_clock;

// The rate between two samples, taken at the later one.
struct RateSample {
    TrafficClock::time_point at;
    uint64_t sentPerSecond = 0;
    uint64_t receivedPerSecond = 0;
    bool operator==(const RateSample&) const = default;
};

// How far back the history reaches, and how many samples that is at one a second.
inline constexpr std::chrono::seconds rateHistorySpan{300};
inline constexpr size_t rateHistorySamples = 300;

class RateHistory {
  public:
    // Adds the rate since the previous counters. The first counters give no rate, nor do
    // counters taken no later than the previous ones; counters that went back (an adapter made
    // anew under the same name) count as no traffic.
    void add(const SNetIOStat& counters, TrafficClock::time_point at);

    // The rates held, oldest first: at most rateHistorySamples.
    std::vector<RateSample> samples() const;
    size_t size() const { return count_; }

  private:
    struct Previous {
        uint64_t sent = 0;
        uint64_t received = 0;
        TrafficClock::time_point at;
    };
    std::optional<Previous> previous_;
    std::array<RateSample, rateHistorySamples> ring_{};
    size_t next_ = 0;   // where the next rate goes
    size_t count_ = 0;  // how many are held
};

}  // namespace vorna
