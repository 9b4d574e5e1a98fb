#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/traffic/net_io_stats.h"

namespace vorna {
namespace {

using Sample = Result<std::vector<SNetIOStat>>;
using namespace std::chrono_literals;

// An upper limit for a wait, not a delay: waits return as soon as their condition holds.
constexpr auto deadline = 20s;

SNetIOStat adapter(std::string name, uint64_t bytesSent, uint64_t bytesRecv = 0) {
    SNetIOStat counters;
    counters.Name = std::move(name);
    counters.BytesSent = bytesSent;
    counters.BytesRecv = bytesRecv;
    return counters;
}

// A system query that answers from a script, one entry per call, and then keeps failing.
class ScriptedQuery {
  public:
    explicit ScriptedQuery(std::vector<Sample> script) : script_(std::move(script)) {}

    // Runs on the sampler's thread while the test may be waiting or counting, so the mutex guards
    // the call count. With a one-entry script, call 0 returns the entry, call 1 fails, and calls()
    // then gives 2.
    Sample operator()() {
        std::lock_guard guard(mutex_);
        const std::size_t call = calls_++;
        called_.notify_all();
        if (call < script_.size()) {
            return script_[call];
        }
        return fail("script ended");
    }

    bool waitForCalls(std::size_t count) {
        std::unique_lock lock(mutex_);
        // The condition is checked before sleeping, so a call made earlier still counts. The
        // result is false if the deadline passes first.
        return called_.wait_for(lock, deadline, [&] { return calls_ >= count; });
    }

    std::size_t calls() {
        std::lock_guard guard(mutex_);
        return calls_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable called_;
    std::vector<Sample> script_;
    std::size_t calls_ = 0;
};

// Runs the sampler on its own thread; finished() tells whether it has returned.
class SamplerRun {
  public:
    // The task keeps references to the query and to this object's console, so the query must be
    // declared before the run and outlive it. std::ref is needed because ScriptedQuery holds a
    // mutex and cannot be copied.
    SamplerRun(ScriptedQuery& query, std::chrono::nanoseconds interval) {
        std::packaged_task<void(std::stop_token)> task(
            [&query, this, interval](std::stop_token stop) {
                startNetUtil(stop, std::ref(query), console_, interval);
            });
        // The future has to be taken before the task is moved into the thread. The jthread passes
        // its own stop token to the task, which is how stop() reaches the sampler.
        ended_ = task.get_future();
        thread_ = std::jthread(std::move(task));
    }

    bool finished() { return ended_.wait_for(deadline) == std::future_status::ready; }
    void stop() { thread_.request_stop(); }
    // The stream has no lock, so read it only after finished() has returned true.
    std::string console() const { return console_.str(); }

  private:
    std::ostringstream console_;
    std::future<void> ended_;
    // Declared last so that it is destroyed first: its destructor requests a stop and joins while
    // the console the thread writes to still exists.
    std::jthread thread_;
};

TEST(Sampler, FailedQueryPrintsErrorAndStopsForGoodKeepingTheMap) {
    ScriptedQuery query({std::vector{adapter("Ethernet", 100, 200), adapter("ZeroTier One [x]", 7)},
                         fail("GetIfEntry2: The system cannot find the device specified.")});
    SamplerRun run(query, 1ms);
    ASSERT_TRUE(run.finished());

    EXPECT_EQ(run.console(), "Error: GetIfEntry2: The system cannot find the device specified.\n");
    // One good sample and one failure make two calls; a third would mean that the sampler had
    // tried again.
    EXPECT_EQ(query.calls(), 2u);
    ASSERT_TRUE(lookupNetIOStat("Ethernet"));
    EXPECT_EQ(lookupNetIOStat("Ethernet")->BytesRecv, 200u);
    EXPECT_EQ(lookupNetIOStat("ZeroTier One [x]")->BytesSent, 7u);
}

struct HistoryCase {
    const char* what;
    std::vector<Sample> samples;
    std::vector<SNetIOStat> expected;  // what lookups find afterwards
    std::vector<std::string> absent;
};

// Test names and failure messages show what a case is about, not its bytes.
void PrintTo(const HistoryCase& c, std::ostream* out) {
    *out << c.what;
}

class SamplerHistory : public testing::TestWithParam<HistoryCase> {};

TEST_P(SamplerHistory, StoresEveryRecordByName) {
    ScriptedQuery query(GetParam().samples);
    SamplerRun run(query, 1ms);
    ASSERT_TRUE(run.finished());  // the script ends with a failure
    // The only error is the script's end, so every sample before it, including an empty list, was
    // accepted.
    EXPECT_EQ(run.console(), "Error: script ended\n");

    for (const SNetIOStat& want : GetParam().expected) {
        const std::optional<SNetIOStat> got = lookupNetIOStat(want.Name);
        ASSERT_TRUE(got) << want.Name;
        EXPECT_EQ(got->Name, want.Name);
        EXPECT_EQ(got->BytesSent, want.BytesSent) << want.Name;
        EXPECT_EQ(got->BytesRecv, want.BytesRecv) << want.Name;
    }
    for (const std::string& name : GetParam().absent) {
        EXPECT_FALSE(lookupNetIOStat(name)) << name;
    }
}

// Samples replace stored values and are not added up: zt0 goes from 5000 bytes sent to 10, not to
// 5010. A name missing from a later sample keeps its last values.
INSTANTIATE_TEST_SUITE_P(
    Cases, SamplerHistory,
    testing::Values(
        HistoryCase{"counters that restart from zero overwrite the larger totals",
                    {std::vector{adapter("zt0", 5000, 9000)}, std::vector{adapter("zt0", 10, 20)}},
                    {adapter("zt0", 10, 20)},
                    {}},
        HistoryCase{"a renamed adapter gets a new entry and the old one stays",
                    {std::vector{adapter("Ethernet", 100)}, std::vector{adapter("LAN", 150)}},
                    {adapter("Ethernet", 100), adapter("LAN", 150)},
                    {}},
        HistoryCase{"an empty adapter list is no failure",
                    {std::vector<SNetIOStat>{}, std::vector{adapter("lo", 1, 1)}},
                    {adapter("lo", 1, 1)},
                    {}},
        HistoryCase{"names are compared byte for byte",
                    {std::vector{adapter("ZeroTier One [8056c2e21c000001]", 1)}},
                    {adapter("ZeroTier One [8056c2e21c000001]", 1)},
                    {"ZeroTier One [8056C2E21C000001]", "ZeroTier One", ""}},
        HistoryCase{"of two records with one name the later wins",
                    {std::vector{adapter("dup", 1), adapter("dup", 2)}},
                    {adapter("dup", 2)},
                    {}}));

TEST(Sampler, CopiesEveryCounterToItsMember) {
    SNetIOStat all;
    all.Name = "Wi-Fi";
    all.BytesSent = 1;
    all.BytesRecv = 2;
    all.PacketsSent = 3;
    all.PacketsRecv = 4;
    all.ErrorsIn = 5;
    all.ErrorsOut = 6;
    all.DropsIn = 7;
    // Values 1 to 8 differ, so swapped members would show. The added 2^40 makes this one
    // 1099511627784, which a 32-bit copy would cut down to 8.
    all.DropsOut = 8 + (1ULL << 40);
    ScriptedQuery query({std::vector{all}});
    SamplerRun run(query, 1ms);
    ASSERT_TRUE(run.finished());

    const std::optional<SNetIOStat> got = lookupNetIOStat("Wi-Fi");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->BytesSent, 1u);
    EXPECT_EQ(got->BytesRecv, 2u);
    EXPECT_EQ(got->PacketsSent, 3u);
    EXPECT_EQ(got->PacketsRecv, 4u);
    EXPECT_EQ(got->ErrorsIn, 5u);
    EXPECT_EQ(got->ErrorsOut, 6u);
    EXPECT_EQ(got->DropsIn, 7u);
    EXPECT_EQ(got->DropsOut, 8 + (1ULL << 40));
}

TEST(Sampler, KeepsEachAdaptersRatesBesideItsTotals) {
    ScriptedQuery query({std::vector{adapter("zt0", 0, 0), adapter("eth0", 0)},
                         std::vector{adapter("zt0", 1000, 3000)},
                         std::vector{adapter("zt0", 1000, 3000), adapter("eth0", 0)}});
    SamplerRun run(query, 5ms);
    ASSERT_TRUE(run.finished());

    const std::vector<RateSample> rates = lookupTrafficRates("zt0");
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_GT(rates[0].sentPerSecond, 0u);
    EXPECT_GT(rates[0].receivedPerSecond, rates[0].sentPerSecond);
    EXPECT_LT(rates[0].at, rates[1].at);
    EXPECT_EQ(rates[1].sentPerSecond, 0u);
    EXPECT_EQ(rates[1].receivedPerSecond, 0u);
    // An adapter missing from a sample keeps its history; one sampled once has none yet.
    EXPECT_EQ(lookupTrafficRates("eth0").size(), 1u);
    EXPECT_TRUE(lookupTrafficRates("lo").empty());
}

TEST(Sampler, StartsWithANewEmptyMap) {
    ScriptedQuery first({std::vector{adapter("old-adapter", 1)}});
    SamplerRun firstRun(first, 1ms);
    ASSERT_TRUE(firstRun.finished());
    ASSERT_TRUE(lookupNetIOStat("old-adapter"));

    // An empty script fails on its first call and stores nothing, so the old entry can only have
    // gone because the new run started with a fresh map.
    ScriptedQuery second({});
    SamplerRun secondRun(second, 1ms);
    ASSERT_TRUE(secondRun.finished());
    EXPECT_FALSE(lookupNetIOStat("old-adapter"));
}

TEST(Sampler, SamplesAtOnceAndAStopEndsTheSleep) {
    ScriptedQuery query({std::vector{adapter("eth0", 42)}});
    // An hour between samples: only the first one, taken at once, can be seen.
    SamplerRun run(query, std::chrono::hours(1));
    // The call is counted before its sample is returned, so the sample may not be stored yet. The
    // lookups below wait for the run to end.
    ASSERT_TRUE(query.waitForCalls(1));
    run.stop();
    // The sleep lasts an hour and this wait 20 seconds, so it succeeds only if the stop request
    // interrupts the sleep.
    ASSERT_TRUE(run.finished());

    EXPECT_EQ(query.calls(), 1u);
    EXPECT_EQ(run.console(), "");
    ASSERT_TRUE(lookupNetIOStat("eth0"));
    EXPECT_EQ(lookupNetIOStat("eth0")->BytesSent, 42u);
}

}  // namespace
}  // namespace vorna
