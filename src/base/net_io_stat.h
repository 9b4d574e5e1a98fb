#pragma once
// The counters of one network adapter at the time of one sample: the system's own running
// totals, neither reset nor differentiated. The platform seam reads them; the sampler keeps
// the latest record of each adapter by name.
#include <cstdint>
#include <string>

namespace vorna {

struct SNetIOStat {
    std::string Name;  // as the system lists the adapter (UTF-8)
    uint64_t BytesSent = 0;
    uint64_t BytesRecv = 0;
    uint64_t PacketsSent = 0;  // unicast packets only
    uint64_t PacketsRecv = 0;
    uint64_t ErrorsIn = 0;
    uint64_t ErrorsOut = 0;
    uint64_t DropsIn = 0;
    uint64_t DropsOut = 0;
};

}  // namespace vorna
