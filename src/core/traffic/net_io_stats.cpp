#include "core/traffic/net_io_stats.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>

#include "platform/stop_wait.h"

namespace vorna {

namespace {
// The latest counters of an adapter and the rates its samples gave.
struct AdapterTraffic {
    SNetIOStat latest;
    RateHistory rates;
};
using StatMap = std::map<std::string, AdapterTraffic, std::less<>>;

// netIOStats and the traffic lock. The map is absent until a sampler starts; a sampler that
// starts replaces it with a new, empty one.
std::mutex trafficLock;
std::unique_ptr<StatMap> netIOStats;

void store(std::vector<SNetIOStat>&& sample, TrafficClock::time_point at) {
    std::lock_guard guard(trafficLock);
    for (SNetIOStat& stat : sample) {
        // In the order received: a later record of the same name wins.
        AdapterTraffic& traffic = netIOStats->try_emplace(stat.Name).first->second;
        traffic.rates.add(stat, at);
        traffic.latest = std::move(stat);
    }
}

// Sleeps for the interval; false when the stop token ended the sleep.
bool pause(std::stop_token stop, std::chrono::nanoseconds interval) {
    return platform::sleepUntil(stop, std::chrono::steady_clock::now() + interval);
}
}  // namespace

void startNetUtil(std::stop_token stop, const AdapterQuery& query, std::ostream& console,
                  std::chrono::nanoseconds interval) {
    auto fresh = std::make_unique<StatMap>();
    {
        std::lock_guard guard(trafficLock);
        netIOStats.swap(fresh);
    }
    fresh.reset();  // the previous map, if any, freed outside the lock
    while (!stop.stop_requested()) {
        Result<std::vector<SNetIOStat>> sample = query();
        if (!sample) {
            console << "Error: " << sample.error().text << "\n" << std::flush;
            return;
        }
        store(std::move(*sample), TrafficClock::now());
        if (!pause(stop, interval)) {
            return;
        }
    }
}

void startNetUtil(std::stop_token stop) {
    const char* table = std::getenv(adapterCountersVariable);
    if (table != nullptr && *table != '\0') {
        const std::filesystem::path path(table);
        startNetUtil(
            std::move(stop), [path] { return platform::readAdapterCountersFrom(path); }, std::cout);
        return;
    }
    startNetUtil(std::move(stop), platform::readAdapterCounters, std::cout);
}

std::optional<SNetIOStat> lookupNetIOStat(std::string_view adapterName) {
    std::lock_guard guard(trafficLock);
    if (!netIOStats) {
        return std::nullopt;
    }
    const auto found = netIOStats->find(adapterName);
    if (found == netIOStats->end()) {
        return std::nullopt;
    }
    return found->second.latest;
}

std::vector<RateSample> lookupTrafficRates(std::string_view adapterName) {
    std::lock_guard guard(trafficLock);
    if (!netIOStats)
        return {};
    const auto found = netIOStats->find(adapterName);
    return found == netIOStats->end() ? std::vector<RateSample>() : found->second.rates.samples();
}

}  // namespace vorna
