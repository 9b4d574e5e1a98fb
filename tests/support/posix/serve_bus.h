#pragma once
// What the stand-in services on a bus share: their connection and the loop that answers calls
// until asked to stop.
#include <systemd/sd-bus.h>

#include <stop_token>
#include <string>

namespace vorna::test {

// A connection to the bus at address, started; null when it could not be made.
inline sd_bus* connectToBus(const std::string& address) {
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0)
        return nullptr;
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
        sd_bus_start(bus) < 0) {
        sd_bus_flush_close_unref(bus);
        return nullptr;
    }
    return bus;
}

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
