// The ticker of the refresh loop and the unbuffered channel between it and the status consumer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <thread>

#include "app/runtime/refresh_loop.h"
#include "app/runtime/rendezvous_channel.h"

namespace vorna {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct TickCase {
    const char* name;
    Clock::duration cycleEnd;  // when the cycle that started at the tick ended, after t0
    Clock::duration next;      // the tick returned, after t0

    friend void PrintTo(const TickCase& c, std::ostream* out) { *out << c.name; }
};

class NextTick : public ::testing::TestWithParam<TickCase> {};

TEST_P(NextTick, KeepsAtMostOnePendingTickAndThePhase) {
    const Clock::time_point t0{};
    const TickCase& c = GetParam();
    EXPECT_EQ(nextTick(t0 + 1s, t0 + c.cycleEnd, 1s), t0 + c.next);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NextTick,
    ::testing::Values(TickCase{"ShortCycle", 1200ms, 2s},
                      // ended exactly on the next tick: that tick is due now
                      TickCase{"EndsOnTheTick", 2s, 2s},
                      // the ticks of 2 s and 3 s fell due: only the latest is kept, at once
                      TickCase{"LongCycle", 3500ms, 3s}, TickCase{"VeryLongCycle", 10100ms, 10s}),
    [](const auto& info) { return info.param.name; });

TEST(RendezvousChannel, SendReturnsOnlyOnceTheReceiverTookTheValue) {
    RendezvousChannel<std::string> channel;
    std::atomic<bool> sent = false;
    std::jthread sender([&](std::stop_token stop) {
        EXPECT_TRUE(channel.send("2024-03-03 13:03:55", stop));
        sent = true;
    });
    // Nobody receives yet: the sender waits (checked without relying on timing by receiving
    // afterwards and seeing the value intact).
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(sent.load());
    std::stop_source never;
    EXPECT_EQ(channel.receive(never.get_token()), "2024-03-03 13:03:55");
    sender.join();
    EXPECT_TRUE(sent.load());
}

TEST(RendezvousChannel, StopEndsAWaitingSenderAndReceiverAndWithdrawsTheValue) {
    RendezvousChannel<int> channel;
    std::stop_source stopSender;
    std::jthread sender([&] { EXPECT_FALSE(channel.send(1, stopSender.get_token())); });
    stopSender.request_stop();
    sender.join();

    std::stop_source stopReceiver;
    std::jthread receiver(
        [&] { EXPECT_EQ(channel.receive(stopReceiver.get_token()), std::nullopt); });
    stopReceiver.request_stop();
    receiver.join();
}

TEST(RendezvousChannel, ValuesArriveInOrder) {
    RendezvousChannel<int> channel;
    std::jthread sender([&](std::stop_token stop) {
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(channel.send(i, stop));
    });
    std::stop_source never;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(channel.receive(never.get_token()), i);
}

TEST(LocalTimeStamp, HasTheLayoutOfTheBanner) {
    const std::string stamp = localTimeStamp();
    ASSERT_EQ(stamp.size(), 19u);
    EXPECT_EQ(stamp[4], '-');
    EXPECT_EQ(stamp[7], '-');
    EXPECT_EQ(stamp[10], ' ');
    EXPECT_EQ(stamp[13], ':');
    EXPECT_EQ(stamp[16], ':');
}

}  // namespace
}  // namespace vorna
