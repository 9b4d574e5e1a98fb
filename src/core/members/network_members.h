#pragma once
// Who else is on a network, from what this computer already knows: the neighbour table of the
// network's adapter gives each member's addresses (its MAC names its node), the service's peer
// list how this node reaches that member. A member is listed once this computer has exchanged
// packets with it recently enough for the system to keep its address; nobody is listed who
// merely belongs to the network.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/neighbour.h"
#include "core/service/records.h"

namespace vorna {

enum class MemberPath {
    Direct,  // a live path of its own: pathAddress
    Relay,   // the service knows the peer but reaches it through a relay
    NoPeer,  // the service lists no such peer (an address the system still remembers)
};

struct NetworkMember {
    std::string node;  // "7b36a5c17d"
    // IPv4 addresses in numeric order, then IPv6 ones; IPv6 link-local addresses (fe80::/10),
    // which every member has and which reach nobody without the adapter's zone, are left out.
    std::vector<std::string> addresses;
    MemberPath path = MemberPath::NoPeer;
    std::string pathAddress;  // Direct: the physical address and port, "203.0.113.7/9993"
    int64_t latency = -1;     // milliseconds; -1: not measured
    std::string version;      // the peer's, as the service gives it; empty without a peer
    // Milliseconds since the last packet from the member on any path; none: no path has one.
    std::optional<int64_t> sinceLastPacket;
    bool operator==(const NetworkMember&) const = default;
};

// The members of network behind the neighbours of its adapter, joined with the peers for the
// same nodes, sorted by their first address (IPv4 numerically first), then by node. Entries
// whose MAC is not a member MAC of this network, and the node ownNode itself, are left out.
// nowMs: milliseconds since the Unix epoch, the clock the peers' times count in.
std::vector<NetworkMember> networkMembers(std::string_view networkId,
                                          const std::vector<Neighbour>& neighbours,
                                          const std::vector<SZtPeer>& peers, int64_t nowMs,
                                          std::string_view ownNode = {});

// The two steps of networkMembers: the members behind the table's entries, sorted, with their
// addresses alone (a table that did not change gives the same, whatever the peers say); then
// each one's path, latency, version and last packet from the peers.
std::vector<NetworkMember> membersInTable(std::string_view networkId,
                                          const std::vector<Neighbour>& neighbours,
                                          std::string_view ownNode = {});
void joinPeers(std::vector<NetworkMember>& members, const std::vector<SZtPeer>& peers,
               int64_t nowMs);

// An IPv4 address in dotted decimal as a number; none for another text.
std::optional<uint32_t> ipv4Value(std::string_view text);

// An IPv6 address in fe80::/10.
bool isIpv6LinkLocal(std::string_view text);

// An assigned address without its prefix length: "10.147.17.5/24" gives "10.147.17.5".
std::string_view withoutPrefixLength(std::string_view address);

}  // namespace vorna
