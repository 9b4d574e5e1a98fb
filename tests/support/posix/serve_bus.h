#pragma once
// The loop of a stand-in service on a bus: answers calls until asked to stop.
#include <systemd/sd-bus.h>

#include <stop_token>

namespace vorna::test {

inline void serveBus(sd_bus* bus, std::stop_token stop) {
    while (!stop.stop_requested()) {
        const int processed = sd_bus_process(bus, nullptr);
        if (processed < 0)
            return;
        if (processed > 0)
            continue;
        // Wakes at least every 50 ms to see whether it is to stop.
        if (sd_bus_wait(bus, 50'000) < 0)
            return;
    }
}

}  // namespace vorna::test
