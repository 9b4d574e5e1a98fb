#include "core/traffic/rate_history.h"

#include <gtest/gtest.h>

namespace vorna {
namespace {

using namespace std::chrono_literals;

const TrafficClock::time_point start{};

SNetIOStat totals(uint64_t sent, uint64_t received) {
    SNetIOStat counters;
    counters.Name = "ztmjfmfyq5";
    counters.BytesSent = sent;
    counters.BytesRecv = received;
    return counters;
}

TEST(RateHistory, EachSampleAfterTheFirstGivesTheBytesPerSecondSinceThePrevious) {
    RateHistory history;
    history.add(totals(1000, 5000), start);
    EXPECT_EQ(history.size(), 0u);
    history.add(totals(3000, 5000), start + 1s);
    // A late sample: the rate is over the time that really passed.
    history.add(totals(4000, 9000), start + 3s);
    // Counters back at zero (the adapter made anew): no traffic rather than an absurd rate.
    history.add(totals(10, 20), start + 4s);
    // A sample no later than the one before gives no rate.
    history.add(totals(20, 30), start + 4s);
    history.add(totals(520, 1030), start + 4500ms);
    EXPECT_EQ(history.samples(), (std::vector<RateSample>{{start + 1s, 2000, 0},
                                                          {start + 3s, 500, 2000},
                                                          {start + 4s, 0, 0},
                                                          {start + 4500ms, 1000, 2000}}));
}

TEST(RateHistory, KeepsTheLastFiveMinutesAndNoMore) {
    RateHistory history;
    const size_t added = 3 * rateHistorySamples + 7;
    for (size_t second = 0; second <= added; ++second)
        history.add(totals(second * second, 0), start + std::chrono::seconds(second));
    ASSERT_EQ(history.size(), rateHistorySamples);
    const std::vector<RateSample> held = history.samples();
    ASSERT_EQ(held.size(), rateHistorySamples);
    // Oldest first, in steps of one second, ending at the newest sample.
    EXPECT_EQ(held.back().at, start + std::chrono::seconds(added));
    EXPECT_EQ(held.back().sentPerSecond, added * added - (added - 1) * (added - 1));
    EXPECT_EQ(held.front().at, start + std::chrono::seconds(added - rateHistorySamples + 1));
    for (size_t i = 1; i < held.size(); ++i)
        EXPECT_EQ(held[i].at - held[i - 1].at, 1s);
    EXPECT_EQ(rateHistorySamples * 1s, rateHistorySpan);
}

TEST(RateHistory, TheLargestCountersDoNotOverflow) {
    RateHistory history;
    const uint64_t top = ~uint64_t{0};
    history.add(totals(0, 0), start);
    history.add(totals(top, top), start + 1ms);  // everything at once, in a millisecond
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history.samples()[0].sentPerSecond, top);
}

}  // namespace
}  // namespace vorna
