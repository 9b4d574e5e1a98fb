/*
 * Turns an adapter's neighbour entries into a sorted list of members and then fills in how each is
 * reached. membersInTable groups the entries by the node their MAC gives, sorts each member's
 * addresses and then the members by their first address. joinPeers matches peers to that list by
 * node number and changes neither order nor addresses, so the first step's result can be kept and
 * joined again with newer peers.
 */
#include "core/members/network_members.h"

#include <algorithm>
#include <unordered_map>

#include "base/text.h"
#include "core/members/member_mac.h"

namespace vorna {

namespace {

// The path this node uses for the peer: the preferred of its live paths, else the first live
// one; none when every path is gone or expired.
const SZtPath* livePath(const SZtPeer& peer) {
    const SZtPath* chosen = nullptr;
    for (const SZtPath& path : peer.Paths) {
        if (!path.Active || path.Expired)
            continue;
        if (path.Preferred)
            return &path;
        // Only remembered, as a preferred live path may still follow; an expired one is passed
        // over even if preferred.
        if (chosen == nullptr)
            chosen = &path;
    }
    return chosen;
}

void joinPeer(NetworkMember& member, const SZtPeer& peer, int64_t nowMs) {
    member.latency = peer.Latency;
    member.version = peer.Version;
    if (const SZtPath* path = livePath(peer)) {
        member.path = MemberPath::Direct;
        member.pathAddress = path->Address;
    } else {
        member.path = MemberPath::Relay;
    }
    int64_t lastReceive = 0;
    // Dead paths count here too: the last packet may have come over a path that has since expired.
    for (const SZtPath& path : peer.Paths)
        lastReceive = std::max(lastReceive, path.LastReceive);
    // 0 means no path has a time, and the field stays unset. A time ahead of nowMs gives 0 rather
    // than a negative age.
    if (lastReceive > 0)
        member.sinceLastPacket = std::max<int64_t>(0, nowMs - lastReceive);
}

// The order of the list: the first address, IPv4 before IPv6 and numerically; members without
// an address last; the node address between equals. Made once per member, not per comparison.
struct SortKey {
    int kind = 2;  // 0 IPv4, 1 IPv6, 2 none
    uint32_t ipv4 = 0;
    // Both views point into the member's own strings, so members must not be moved or changed
    // until the keys are sorted.
    std::string_view text;
    std::string_view node;
    size_t index = 0;  // in the unsorted list
    // Compares the fields in the order they are declared, so moving one changes the list's order.
    // index differs in every key, so no two are equal and the result does not depend on the sort
    // being stable.
    auto operator<=>(const SortKey&) const = default;
};

SortKey sortKeyOf(const NetworkMember& member, size_t index) {
    SortKey key;
    key.node = member.node;
    key.index = index;
    if (member.addresses.empty())
        return key;
    const std::string& first = member.addresses.front();
    if (const std::optional<uint32_t> v4 = ipv4Value(first)) {
        key.kind = 0;
        key.ipv4 = *v4;
    } else {
        key.kind = 1;
        key.text = first;
    }
    return key;
}

bool addressBefore(const std::string& a, const std::string& b) {
    const std::optional<uint32_t> va = ipv4Value(a);
    const std::optional<uint32_t> vb = ipv4Value(b);
    if (va && vb)
        return *va < *vb;
    // Just one of the two is IPv4 here, and a goes first if it is that one.
    if (va || vb)
        return va.has_value();
    return a < b;
}

}  // namespace

std::optional<uint32_t> ipv4Value(std::string_view text) {
    uint32_t value = 0;
    uint32_t part = 0;
    int digits = 0;
    int dots = 0;
    for (const char c : text) {
        if (isDecimalDigit(c)) {
            if (++digits > 3)
                return std::nullopt;
            part = part * 10 + static_cast<uint32_t>(c - '0');
        } else if (c == '.' && digits > 0 && part <= 255 && ++dots <= 3) {
            value = value << 8 | part;
            part = 0;
            digits = 0;
        } else {
            return std::nullopt;
        }
    }
    // No dot follows the last octet, so its range and presence are checked here; an empty text
    // fails here as well.
    if (dots != 3 || digits == 0 || part > 255)
        return std::nullopt;
    return value << 8 | part;
}

bool isIpv6LinkLocal(std::string_view text) {
    const size_t colon = text.find(':');
    // No colon means no IPv6 address, and a leading colon as in "::1" means the first group is
    // zero.
    if (colon == std::string_view::npos || colon == 0 || colon > 4)
        return false;
    unsigned first = 0;
    for (const char c : text.substr(0, colon)) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return false;
        first = first << 4 | static_cast<unsigned>(digit);
    }
    // The mask keeps the top ten bits of the group, so fe80 to febf match and fec0 does not.
    return (first & 0xffc0) == 0xfe80;
}

std::string_view withoutPrefixLength(std::string_view address) {
    // Without a slash find gives npos and substr the whole text. The result points into the
    // caller's text, which must outlive it.
    return address.substr(0, address.find('/'));
}

std::vector<NetworkMember> membersInTable(std::string_view networkId,
                                          const std::vector<Neighbour>& neighbours,
                                          std::string_view ownNode) {
    std::vector<NetworkMember> members;
    const std::optional<uint64_t> network = networkIdValue(networkId);
    if (!network)
        return members;
    const std::optional<uint64_t> own = nodeAddressValue(ownNode);

    // Indexes rather than pointers, since members may reallocate as it grows.
    std::unordered_map<uint64_t, size_t> byNode;  // node -> index in members
    for (const Neighbour& neighbour : neighbours) {
        const std::optional<uint64_t> node = memberOfMac(neighbour.mac, *network);
        // When ownNode is no valid address, own is empty and equals no node, so nobody is left out
        // on its account.
        if (!node || node == own)
            continue;
        auto [entry, added] = byNode.try_emplace(*node, members.size());
        if (added) {
            members.emplace_back();
            members.back().node = nodeAddressText(*node);
        }
        NetworkMember& member = members[entry->second];
        // Checked after the member is added, so one seen only by a link-local address is still
        // listed, without addresses and at the end.
        if (isIpv6LinkLocal(neighbour.address) ||
            std::ranges::find(member.addresses, neighbour.address) != member.addresses.end())
            continue;
        member.addresses.push_back(neighbour.address);
    }

    std::vector<SortKey> keys;
    keys.reserve(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        // Must come before the key is made, which takes the front address.
        if (members[i].addresses.size() > 1)
            std::ranges::sort(members[i].addresses, addressBefore);
        keys.push_back(sortKeyOf(members[i], i));
    }
    std::ranges::sort(keys);
    std::vector<NetworkMember> sorted;
    sorted.reserve(members.size());
    for (const SortKey& key : keys)
        sorted.push_back(std::move(members[key.index]));
    return sorted;
}

void joinPeers(std::vector<NetworkMember>& members, const std::vector<SZtPeer>& peers,
               int64_t nowMs) {
    if (members.empty())
        return;
    std::unordered_map<uint64_t, size_t> byNode;  // node -> index in members
    byNode.reserve(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        // Numbers are matched, not texts; a member whose node does not parse stays in the list
        // unjoined.
        if (const std::optional<uint64_t> node = nodeAddressValue(members[i].node))
            byNode.emplace(*node, i);
    }
    // One pass over the peers, however many there are; each member has one peer at most.
    for (const SZtPeer& peer : peers) {
        const std::optional<uint64_t> node = nodeAddressValue(peer.Address);
        if (!node)
            continue;
        if (const auto found = byNode.find(*node); found != byNode.end())
            joinPeer(members[found->second], peer, nowMs);
    }
}

std::vector<NetworkMember> networkMembers(std::string_view networkId,
                                          const std::vector<Neighbour>& neighbours,
                                          const std::vector<SZtPeer>& peers, int64_t nowMs,
                                          std::string_view ownNode) {
    std::vector<NetworkMember> members = membersInTable(networkId, neighbours, ownNode);
    joinPeers(members, peers, nowMs);
    return members;
}

}  // namespace vorna
