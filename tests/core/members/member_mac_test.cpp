#include "core/members/member_mac.h"

#include <gtest/gtest.h>

namespace vorna {
namespace {

struct MacCase {
    const char* node;
    const char* network;
    const char* mac;
};

// Seen on real services, and the first octets that need care: the multicast bit of the
// network's lowest byte cleared, the locally administered bit set, 0x52 moved to 0x32.
const MacCase macCases[] = {
    {"7b36a5c17d", "7b36a5c17dd3d6f3", "f2:ad:e5:d8:00:d8"},
    {"0460938977", "8056c2e21c000001", "02:04:60:8f:6b:b5"},
    {"0000000000", "0000000000000052", "32:00:00:00:00:00"},  // 0x52 is taken by KVM
    {"0000000000", "0000000000000053", "32:00:00:00:00:00"},  // 0x52 once bit 0 is cleared
    {"0000000000", "0000000000000050", "32:00:00:00:00:00"},  // 0x52 once bit 1 is set
    {"0000000000", "0000000000000000", "02:00:00:00:00:00"},
    {"ffffffffff", "ffffffffffffffff", "fe:00:00:00:00:00"},
    {"0123456789", "fedcba9876543210", "12:33:77:33:ff:33"},
};

class MemberMacTable : public ::testing::TestWithParam<MacCase> {};

TEST_P(MemberMacTable, NodeAndNetworkGiveTheMacAndTheMacGivesTheNodeBack) {
    const MacCase& c = GetParam();
    const auto node = nodeAddressValue(c.node);
    const auto network = networkIdValue(c.network);
    ASSERT_TRUE(node && network);
    const MacAddress mac = memberMac(*node, *network);
    EXPECT_EQ(macText(mac), c.mac);
    EXPECT_EQ(macValue(c.mac), mac);
    EXPECT_EQ(memberOfMac(mac, *network), node);
}

INSTANTIATE_TEST_SUITE_P(Cases, MemberMacTable, ::testing::ValuesIn(macCases));

TEST(MemberMac, AMacOfAnotherFirstOctetIsNoMember) {
    const uint64_t network = *networkIdValue("7b36a5c17dd3d6f3");
    // A machine bridged behind a member, a KVM guest, a multicast address.
    for (const char* text : {"f0:ad:e5:d8:00:d8", "52:54:00:12:34:56", "f3:ad:e5:d8:00:d8"}) {
        const auto mac = macValue(text);
        ASSERT_TRUE(mac) << text;
        EXPECT_FALSE(memberOfMac(*mac, network)) << text;
    }
    // On a network whose first octet is moved to 0x32, 0x52 stays foreign.
    const uint64_t kvmClash = *networkIdValue("1111111111111152");
    EXPECT_FALSE(memberOfMac(*macValue("52:11:11:11:11:11"), kvmClash));
    EXPECT_EQ(memberOfMac(*macValue("32:11:11:11:11:11"), kvmClash), 0u);
}

TEST(MemberMac, TextsOfAnotherFormAreRefused) {
    EXPECT_FALSE(networkIdValue("7b36a5c17dd3d6f"));    // 15 digits
    EXPECT_FALSE(networkIdValue("7b36a5c17dd3d6f3a"));  // 17
    EXPECT_FALSE(networkIdValue("7b36a5c17dd3d6fg"));
    EXPECT_EQ(networkIdValue("7B36A5C17DD3D6F3"), 0x7b36a5c17dd3d6f3u);
    EXPECT_FALSE(nodeAddressValue("7b36a5c17"));
    EXPECT_FALSE(nodeAddressValue(" 7b36a5c17d"));
    EXPECT_EQ(nodeAddressText(0x7b36a5c17d), "7b36a5c17d");
    EXPECT_EQ(nodeAddressText(0x1), "0000000001");

    EXPECT_EQ(macValue("F2:AD:E5:D8:00:D8"), macValue("f2:ad:e5:d8:00:d8"));
    for (const char* bad : {"", "f2:ad:e5:d8:00", "f2-ad-e5-d8-00-d8", "f2:ad:e5:d8:00:dg",
                            "f2:ad:e5:d8:00:d8:00", "f2ad:e5:d8:00:d8:"}) {
        EXPECT_FALSE(macValue(bad)) << bad;
    }
}

}  // namespace
}  // namespace vorna
