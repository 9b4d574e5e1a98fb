#include "core/members/members_feed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "core/members/member_mac.h"
#include "neighbour_entry.h"
#include "platform/platform.h"
#include "support/log_capture.h"

namespace vorna {
namespace {

using test::seen;

constexpr const char* networkId = "7b36a5c17dd3d6f3";
constexpr const char* ownNode = "0460938977";

// A neighbour table that answers from what the test puts in it and counts its readings.
struct FakeTable {
    std::vector<Neighbour> entries;
    std::optional<Error> error;
    std::vector<std::string> adaptersAsked;

    NeighbourSource source() {
        return [this](std::string_view adapter) -> Result<std::vector<Neighbour>> {
            adaptersAsked.emplace_back(adapter);
            if (error)
                return std::unexpected(*error);
            return entries;
        };
    }
};

NetworkList networks(std::string portDevice = "ztmjfmfyq5") {
    SZtNetwok network;
    network.Id = networkId;
    network.Name = "lab";
    network.PortDeviceName = std::move(portDevice);
    network.AssignedAddresses = {"10.147.17.5/24", "fd7b:36a5:c17d::5/88"};
    return std::make_shared<const std::vector<SZtNetwok>>(std::vector<SZtNetwok>{network});
}

StatusSnapshot status() {
    SZtStatus s;
    s.Address = ownNode;
    return std::make_shared<const SZtStatus>(s);
}

PeerList peers() {
    SZtPeer relayed;
    relayed.Address = "1111111111";
    relayed.Latency = 80;
    return std::make_shared<const std::vector<SZtPeer>>(std::vector<SZtPeer>{relayed});
}

TEST(MembersFeed, ReadsNothingWhileNoWindowWatches) {
    FakeTable table;
    MembersFeed feed(table.source());
    EXPECT_TRUE(feed.collect(networks(), peers(), status()).empty());
    feed.watch(networkId);
    feed.unwatch(networkId);
    EXPECT_TRUE(feed.collect(networks(), peers(), status()).empty());
    EXPECT_TRUE(table.adaptersAsked.empty());
}

TEST(MembersFeed, AWatchedNetworkGetsItsOwnAddressesAndTheMembersOfItsAdapter) {
    FakeTable table;
    table.entries = {seen("10.147.17.9", "1111111111", networkId),
                     seen("10.147.17.5", ownNode, networkId)};
    MembersFeed feed(table.source());
    feed.watch(networkId);
    const auto views = feed.collect(networks(), peers(), status());
    ASSERT_EQ(views.size(), 1u);
    const MembersView& view = views[0];
    EXPECT_EQ(table.adaptersAsked,
              std::vector<std::string>{platform::adapterNameOfNetwork(networkId, "ztmjfmfyq5")});
    EXPECT_TRUE(view.listed);
    EXPECT_EQ(view.networkId, networkId);
    EXPECT_EQ(view.networkName, "lab");
    EXPECT_EQ(view.ownNode, ownNode);
    EXPECT_EQ(view.ownAddresses, (std::vector<std::string>{"10.147.17.5", "fd7b:36a5:c17d::5"}));
    ASSERT_EQ(view.members.size(), 1u);  // this node's own entry is no member
    EXPECT_EQ(view.members[0].node, "1111111111");
    EXPECT_EQ(view.members[0].path, MemberPath::Relay);
    EXPECT_EQ(view.members[0].latency, 80);
    EXPECT_FALSE(view.neighbourError);
}

TEST(MembersFeed, EachCycleFollowsTheTableAndThePeers) {
    FakeTable table;
    table.entries = {seen("10.147.17.9", "1111111111", networkId)};
    MembersFeed feed(table.source());
    feed.watch(networkId);
    ASSERT_EQ(feed.collect(networks(), peers(), status())[0].members.size(), 1u);
    // The same table with other peers: the peers' news, the table's members.
    SZtPeer direct;
    direct.Address = "1111111111";
    direct.Latency = 9;
    direct.Paths = {SZtPath{.Active = true, .Address = "192.0.2.1/9993", .Preferred = true}};
    const auto joined = feed.collect(
        networks(), std::make_shared<const std::vector<SZtPeer>>(std::vector<SZtPeer>{direct}),
        status());
    ASSERT_EQ(joined[0].members.size(), 1u);
    EXPECT_EQ(joined[0].members[0].path, MemberPath::Direct);
    EXPECT_EQ(joined[0].members[0].latency, 9);
    // A changed table is taken apart anew.
    table.entries.push_back(seen("10.147.17.3", "2222222222", networkId));
    const auto grown = feed.collect(networks(), peers(), status());
    ASSERT_EQ(grown[0].members.size(), 2u);
    EXPECT_EQ(grown[0].members[0].node, "2222222222");
    EXPECT_EQ(grown[0].members[1].path, MemberPath::Relay);
    // So is the same table once this node's own address is known to be in it.
    SZtStatus self;
    self.Address = "2222222222";
    const auto own = feed.collect(networks(), peers(), std::make_shared<const SZtStatus>(self));
    ASSERT_EQ(own[0].members.size(), 1u);
    EXPECT_EQ(own[0].members[0].node, "1111111111");
}

TEST(MembersFeed, TwoWindowsOfOneNetworkEachHoldTheirWatch) {
    FakeTable table;
    MembersFeed feed(table.source());
    feed.watch(networkId);
    feed.watch(networkId);
    feed.unwatch(networkId);
    EXPECT_EQ(feed.collect(networks(), peers(), status()).size(), 1u);
    feed.unwatch(networkId);
    EXPECT_TRUE(feed.collect(networks(), peers(), status()).empty());
}

TEST(MembersFeed, ANetworkNotListedOrWithoutItsAdapterYetReadsNoTable) {
    FakeTable table;
    MembersFeed feed(table.source());
    feed.watch(networkId);
    const auto gone =
        feed.collect(std::make_shared<const std::vector<SZtNetwok>>(), peers(), status());
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_FALSE(gone[0].listed);
    EXPECT_TRUE(gone[0].members.empty());
    const auto noAdapter = feed.collect(networks(""), peers(), nullptr);
    ASSERT_EQ(noAdapter.size(), 1u);
    EXPECT_TRUE(noAdapter[0].listed);
    EXPECT_EQ(noAdapter[0].ownNode, "");
    EXPECT_EQ(table.adaptersAsked, std::vector<std::string>{});
}

TEST(MembersFeed, AnUnreadableTableIsShownEachCycleAndLoggedOncePerChange) {
    test::LogCapture log;
    FakeTable table;
    table.error = Error("if_nametoindex ztmjfmfyq5: No such device");
    MembersFeed feed(table.source());
    feed.watch(networkId);
    for (int cycle = 0; cycle < 3; ++cycle) {
        const auto views = feed.collect(networks(), peers(), status());
        ASSERT_EQ(views.size(), 1u);
        ASSERT_TRUE(views[0].neighbourError);
        EXPECT_EQ(views[0].neighbourError->text, table.error->text);
    }
    table.error.reset();
    EXPECT_FALSE(feed.collect(networks(), peers(), status())[0].neighbourError);
    EXPECT_FALSE(feed.collect(networks(), peers(), status())[0].neighbourError);
    EXPECT_EQ(log.levelsAndMessages(),
              (std::vector<std::string>{
                  "ERROR\tmembers(7b36a5c17dd3d6f3)->neighbours->Err:if_nametoindex ztmjfmfyq5: "
                  "No such device",
                  "INFO\tmembers(7b36a5c17dd3d6f3)->neighbours read again"}));
}

}  // namespace
}  // namespace vorna
