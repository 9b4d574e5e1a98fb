/*
 * Checks how networkMembers turns a neighbour table and a peer list into sorted members. The tests
 * build table entries with seen, from an address, a node and a network id, and peers with the path
 * and peer helpers below. The function picks the entries whose MAC belongs to the given network,
 * groups their addresses by node, and adds latency, version and path from the peer with that node
 * id. The tests share no mutable state: the clock is passed in as a fixed number, so ages come out
 * exact. The last test covers the address text functions on their own.
 */
#include "core/members/network_members.h"

#include <gtest/gtest.h>

#include "core/members/member_mac.h"
#include "neighbour_entry.h"

namespace vorna {
namespace {

using test::seen;

constexpr const char* networkA = "7b36a5c17dd3d6f3";
constexpr const char* networkB = "8056c2e21c000001";
// Milliseconds, the unit of the paths' LastReceive. Ages are taken against this value, so a path
// received at now - 400 must come out as 400.
constexpr int64_t now = 1'700'000'000'000;

SZtPath path(const char* address, bool active, bool expired, bool preferred, int64_t lastReceive) {
    SZtPath p;
    p.Address = address;
    p.Active = active;
    p.Expired = expired;
    p.Preferred = preferred;
    p.LastReceive = lastReceive;
    p.LastSend = lastReceive;
    return p;
}

// The paths are taken by value, so the loop may move them out of the argument.
SZtPeer peer(const char* address, int64_t latency, std::vector<SZtPath> paths) {
    SZtPeer p;
    p.Address = address;
    p.Latency = latency;
    p.Role = "LEAF";
    p.Version = "1.14.1";
    for (SZtPath& one : paths)
        p.Paths.push_back(std::move(one));
    // Marks the list as present even when no path was given: a relayed peer then has an empty
    // list, not a null one.
    p.Paths.isNull = false;
    return p;
}

TEST(NetworkMembers, JoinsEachMembersAddressesWithItsPeer) {
    const std::vector<Neighbour> table = {
        seen("10.147.17.20", "7b36a5c17d", networkA),
        seen("fd7b:36a5:c17d::1", "7b36a5c17d", networkA),
        seen("10.147.17.3", "1111111111", networkA),
        seen("10.147.17.9", "2222222222", networkA),
    };
    const std::vector<SZtPeer> peers = {
        peer("7b36a5c17d", 12,
             {path("198.51.100.1/9993", true, false, false, now - 900),
              path("203.0.113.7/41641", true, false, true, now - 400)}),
        peer("1111111111", 140, {}),                                              // relayed
        peer("3333333333", 5, {path("192.0.2.5/9993", true, false, true, now)}),  // not seen
    };
    const auto members = networkMembers(networkA, table, peers, now);
    // Four table entries give three members, because two of them are addresses of 7b36a5c17d. Peer
    // 3333333333 adds none: a peer without a neighbour entry is not a member, even with a live
    // path.
    ASSERT_EQ(members.size(), 3u);

    // Sorted by the first address, numerically: .3 before .9 before .20.
    EXPECT_EQ(members[0].node, "1111111111");
    EXPECT_EQ(members[0].path, MemberPath::Relay);
    // The latency comes from the peer entry and not from a path, so a relayed member still has
    // one. The time since the last packet needs a path and stays unset.
    EXPECT_EQ(members[0].latency, 140);
    EXPECT_FALSE(members[0].sinceLastPacket);
    EXPECT_EQ(members[0].version, "1.14.1");

    // A member with no peer entry: its address is remembered, how it is reached is not known.
    EXPECT_EQ(members[1].node, "2222222222");
    EXPECT_EQ(members[1].addresses, std::vector<std::string>{"10.147.17.9"});
    EXPECT_EQ(members[1].path, MemberPath::NoPeer);
    // With no peer to ask, the latency is -1, which differs from a measured 0.
    EXPECT_EQ(members[1].latency, -1);
    EXPECT_EQ(members[1].version, "");

    // The preferred live path, the newest packet on any path.
    EXPECT_EQ(members[2].node, "7b36a5c17d");
    EXPECT_EQ(members[2].addresses,
              (std::vector<std::string>{"10.147.17.20", "fd7b:36a5:c17d::1"}));
    EXPECT_EQ(members[2].path, MemberPath::Direct);
    // Both paths are active, so being preferred decides, not the order in the list: the first path
    // listed loses to the second.
    EXPECT_EQ(members[2].pathAddress, "203.0.113.7/41641");
    EXPECT_EQ(members[2].latency, 12);
    // The ages are 900 and 400, and the smaller one, from the newest packet, is kept.
    EXPECT_EQ(members[2].sinceLastPacket, 400);
}

TEST(NetworkMembers, APeerOnTwoNetworksIsAMemberOfEachThroughItsMacOnIt) {
    const std::vector<Neighbour> table = {
        seen("10.147.17.20", "7b36a5c17d", networkA),
        seen("172.22.0.20", "7b36a5c17d", networkB),
    };
    const std::vector<SZtPeer> peers = {
        peer("7b36a5c17d", 12, {path("203.0.113.7/41641", true, false, true, now - 50)})};
    // One adapter's table holds only its own network's MACs; a mixed one is sorted out by MAC.
    const auto onA = networkMembers(networkA, table, peers, now);
    const auto onB = networkMembers(networkB, table, peers, now);
    ASSERT_EQ(onA.size(), 1u);
    ASSERT_EQ(onB.size(), 1u);
    EXPECT_EQ(onA[0].addresses, std::vector<std::string>{"10.147.17.20"});
    EXPECT_EQ(onB[0].addresses, std::vector<std::string>{"172.22.0.20"});
    // How the node is reached belongs to the peer, so both networks report the same path while
    // their addresses differ.
    EXPECT_EQ(onA[0].pathAddress, onB[0].pathAddress);
    EXPECT_EQ(onA[0].node, onB[0].node);
}

TEST(NetworkMembers, LinkLocalAddressesAreLeftOutButTheMemberStays) {
    // The link-local block fe80::/10 runs from fe80 to febf. FEBF::1 therefore tests its upper
    // end, and also that upper-case digits are understood.
    const std::vector<Neighbour> table = {
        seen("fe80::f0ad:e5ff:fed8:d8", "7b36a5c17d", networkA),
        seen("FEBF::1", "1111111111", networkA), seen("10.1.1.1", "1111111111", networkA),
        seen("fec0::1", "2222222222", networkA),  // site-local: outside fe80::/10
    };
    const auto members = networkMembers(networkA, table, {}, now);
    ASSERT_EQ(members.size(), 3u);
    // 1111111111 comes first by its IPv4 address, then 2222222222 with IPv6 only, then the member
    // left with no address.
    EXPECT_EQ(members[0].node, "1111111111");
    EXPECT_EQ(members[0].addresses, std::vector<std::string>{"10.1.1.1"});
    EXPECT_EQ(members[1].node, "2222222222");
    EXPECT_EQ(members[1].addresses, std::vector<std::string>{"fec0::1"});
    // Seen only through its link-local address: listed, with no address to show.
    EXPECT_EQ(members[2].node, "7b36a5c17d");
    EXPECT_TRUE(members[2].addresses.empty());
}

TEST(NetworkMembers, ForeignMacsThisNodeAndRepeatsAreLeftOut) {
    const std::vector<Neighbour> table = {
        {"10.1.1.50", *macValue("52:54:00:12:34:56")},  // a virtual machine bridged in
        seen("10.1.1.2", "0460938977", networkA),       // this node itself
        seen("10.1.1.3", "1111111111", networkA),
        seen("10.1.1.3", "1111111111", networkA),
    };
    const auto members = networkMembers(networkA, table, {}, now, "0460938977");
    // One of four entries remains: the first MAC does not belong to networkA, the second is the
    // node passed as the last argument, and the last two are the same address of the same member.
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].addresses, std::vector<std::string>{"10.1.1.3"});
    // An id that cannot be read gives an empty list, not an error.
    EXPECT_TRUE(networkMembers("not a network id", table, {}, now).empty());
}

TEST(NetworkMembers, DeadPathsMeanRelayAndTimesNeverRunBackwards) {
    const std::vector<Neighbour> table = {seen("10.1.1.3", "1111111111", networkA)};
    // Neither path is usable: the first is preferred but not active, the second is active but
    // expired.
    const std::vector<SZtPeer> peers = {
        peer("1111111111", -1,
             {path("198.51.100.1/9993", false, false, true, now - 5000),
              path("198.51.100.2/9993", true, true, false, now + 3000)})};  // clock ahead
    const auto members = networkMembers(networkA, table, peers, now);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].path, MemberPath::Relay);
    EXPECT_EQ(members[0].pathAddress, "");
    EXPECT_EQ(members[0].latency, -1);
    // The newest packet is stamped now + 3000, which would make the age -3000, so it is held at 0.
    // Dead paths still count for this time, though not for the path address.
    EXPECT_EQ(members[0].sinceLastPacket, 0);
}

TEST(NetworkMembers, MembersWithoutIpv4ComeAfterAndWithoutAnyAddressLast) {
    const std::vector<Neighbour> table = {
        seen("fe80::1", "0000000001", networkA),    seen("fd00::2", "0000000002", networkA),
        seen("10.0.0.200", "0000000003", networkA), seen("9.255.255.255", "0000000004", networkA),
        seen("fd00::1", "0000000005", networkA),
    };
    const auto members = networkMembers(networkA, table, {}, now);
    std::vector<std::string> order;
    for (const NetworkMember& member : members)
        order.push_back(member.node);
    EXPECT_EQ(order, (std::vector<std::string>{"0000000004", "0000000003", "0000000005",
                                               "0000000002", "0000000001"}));
}

TEST(AddressTexts, Ipv4LinkLocalAndPrefixLength) {
    // The first octet lands in the highest byte: 10, 147, 17 and 5 are 0a, 93, 11 and 05.
    // Comparing such values sorts addresses numerically.
    EXPECT_EQ(ipv4Value("10.147.17.5"), 0x0a931105u);
    EXPECT_EQ(ipv4Value("255.255.255.255"), 0xffffffffu);
    // Exactly four octets of one to three digits, up to 255, are accepted. Too few or too many
    // parts, an empty part, letters, a prefix length and a four-digit part are refused.
    for (const char* bad : {"", "10.147.17", "10.147.17.5.1", "256.1.1.1", "1..1.1", "a.b.c.d",
                            "10.147.17.5/24", "0001.1.1.1", "fd00::1"}) {
        EXPECT_FALSE(ipv4Value(bad)) << bad;
    }
    EXPECT_TRUE(isIpv6LinkLocal("fe80::1"));
    // Only the top ten bits count: fe9a masked with ffc0 is fe80, while fec0 masked the same way
    // stays fec0.
    EXPECT_TRUE(isIpv6LinkLocal("FE9A:1::1"));
    EXPECT_FALSE(isIpv6LinkLocal("fec0::1"));
    EXPECT_FALSE(isIpv6LinkLocal("fe8::1"));  // fe8 is 0x0fe8
    EXPECT_FALSE(isIpv6LinkLocal("::ffff:10.1.1.1"));
    EXPECT_FALSE(isIpv6LinkLocal("10.1.1.1"));
    // Cuts from the slash on, for IPv4 and IPv6 alike; text without a slash comes back unchanged.
    EXPECT_EQ(withoutPrefixLength("10.147.17.5/24"), "10.147.17.5");
    EXPECT_EQ(withoutPrefixLength("fd00::1/88"), "fd00::1");
    EXPECT_EQ(withoutPrefixLength("10.147.17.5"), "10.147.17.5");
}

}  // namespace
}  // namespace vorna
