#pragma once
// One entry of the operating system's neighbour table (ARP for IPv4, neighbour discovery for
// IPv6): an address on an adapter's link and the link-layer address it was last seen with.
#include <array>
#include <cstdint>
#include <string>

namespace vorna {

using MacAddress = std::array<uint8_t, 6>;

struct Neighbour {
    std::string address;  // as the system writes it: "10.147.17.5", "fd80:56c2::1"
    MacAddress mac{};
    bool operator==(const Neighbour&) const = default;
};

}  // namespace vorna
