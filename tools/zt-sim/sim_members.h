#pragma once
// The other members of the simulated networks, and the two tables of this machine that a real
// service's traffic fills: the neighbour table of each network's adapter (in the form
// `ip neigh` prints) and the adapters' counters (in the form of /proc/net/dev). The simulator
// writes both into its home; VORNA reads them instead of the system's own when the demo or a
// test points it there.
#include <cstdint>
#include <string>
#include <vector>

namespace zt_sim {

struct Member {
    uint64_t node = 0;
    std::string ipv4;  // in the network's subnet
    std::string ipv6;  // the network's RFC 4193 address of the node; empty for some
    bool peer = true;  // listed in /peer (one member is not: an address the system remembers)
    bool direct = true;
    uint64_t seed = 0;
};

// What the service gives node on network as its Ethernet address: the network's first octet
// (its lowest byte, multicast bit off, local bit on, 0x52 moved to 0x32), then the node's 40
// bits XOR-ed with the network id's bytes 1 to 5.
uint64_t memberMac(uint64_t node, uint64_t network);
std::string macText(uint64_t mac);

// count members of the network, the same every time for the same id. The first is the same
// node on every network (a peer on several networks); with three or more, the last has no peer
// entry; every third is reached through a relay. The network's subnet is 10.a.b.0/24 and
// ownHost the node's own host number in it, which no member takes; members past one /24 go on
// in 10.a.(b+1), and so on.
std::vector<Member> membersOf(uint64_t network, int count, int a, int b, int ownHost);

// The lines of one adapter's neighbour table for the members: an IPv4, an IPv6 link-local and
// (where it has one) an RFC 4193 line each.
std::string neighbourLines(const std::string& adapter, uint64_t network,
                           const std::vector<Member>& members);

// One adapter's line of /proc/net/dev with these totals.
std::string counterLine(const std::string& adapter, uint64_t received, uint64_t sent);
inline constexpr const char* counterHeader =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs "
    "drop fifo colls carrier compressed\n";

}  // namespace zt_sim
