#pragma once
// The traffic sampler: the latest cumulative counters of every network adapter, by name.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/net_io_stat.h"
#include "core/traffic/rate_history.h"
#include "platform/platform.h"

namespace vorna {

// Samples at once and then every second until stopped or until a query fails (then prints
// "Error: <text>" on standard output and returns for good). Run it on its own std::jthread.
// When VORNA_ADAPTER_COUNTERS_TABLE names a file, the samples come from that table in the
// form of /proc/net/dev instead of the system: the demo's simulated service writes one for
// adapters that exist nowhere else.
void startNetUtil(std::stop_token stop);
inline constexpr const char* adapterCountersVariable = "VORNA_ADAPTER_COUNTERS_TABLE";

// The same loop with the system query, the console and the pause between samples supplied
// by the caller (tests).
using AdapterQuery = std::function<Result<std::vector<SNetIOStat>>()>;
void startNetUtil(std::stop_token stop, const AdapterQuery& query, std::ostream& console,
                  std::chrono::nanoseconds interval = std::chrono::seconds(1));

// A copy of the record stored under exactly this adapter name.
std::optional<SNetIOStat> lookupNetIOStat(std::string_view adapterName);

// The bytes per second the samples of this adapter gave, oldest first: the last
// rateHistorySamples of them (about rateHistorySpan); empty before its second sample.
std::vector<RateSample> lookupTrafficRates(std::string_view adapterName);

}  // namespace vorna
