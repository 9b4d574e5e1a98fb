// The Linux neighbour table read over rtnetlink, compared with what iproute2 reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>

#include "core/members/member_mac.h"
#include "platform/platform.h"
#include "support/posix/command_output.h"

namespace vorna {
namespace {

using test::commandOutput;

using Entry = std::pair<std::string, std::string>;  // address, MAC

// What `ip -j neigh show dev <adapter>` lists with a 6-byte link-layer address, resolved.
std::optional<std::set<Entry>> iproute2Entries(const std::string& adapter) {
    // With exceptions turned off, output that is not JSON, such as the empty text left when ip
    // fails, parses to a discarded value. That value is not an array, so the caller gets nullopt
    // and not an empty table.
    const nlohmann::json listed = nlohmann::json::parse(
        commandOutput("ip -j neigh show dev '" + adapter + "' 2>/dev/null"), nullptr, false);
    if (!listed.is_array())
        return std::nullopt;
    std::set<Entry> entries;
    for (const nlohmann::json& entry : listed) {
        // An entry that carries no lladdr gives an empty string here instead of an exception, and
        // the macValue test below decides whether it counts.
        const std::string mac = entry.value("lladdr", "");
        bool unresolved = false;
        // The state is a list, so one FAILED or INCOMPLETE among its values is enough to drop the
        // entry.
        for (const nlohmann::json& state : entry.value("state", nlohmann::json::array()))
            unresolved = unresolved || state == "FAILED" || state == "INCOMPLETE";
        if (!unresolved && macValue(mac))
            entries.emplace(entry.value("dst", ""), mac);
    }
    return entries;
}

std::optional<std::set<Entry>> ourEntries(const std::string& adapter) {
    const auto read = platform::neighbours(adapter);
    // The streamed part is evaluated only when the check fails, so read.error() is not touched on
    // a good reading.
    EXPECT_TRUE(read) << adapter << ": " << read.error().text;
    if (!read)
        return std::nullopt;
    std::set<Entry> entries;
    for (const Neighbour& neighbour : *read)
        entries.emplace(neighbour.address, macText(neighbour.mac));
    return entries;
}

TEST(Neighbours, EveryAdapterGivesWhatIproute2Lists) {
    if (commandOutput("command -v ip").empty())
        GTEST_SKIP() << "iproute2 is not installed";
    int compared = 0;
    for (const auto& link : std::filesystem::directory_iterator("/sys/class/net")) {
        const std::string adapter = link.path().filename().string();
        // The table may change between the two readings; a few tries find a quiet moment.
        std::optional<std::set<Entry>> ours;
        std::optional<std::set<Entry>> theirs;
        // Both tables are read afresh on each try. A missing reading ends the tries at once, and
        // after five unequal pairs the last one goes to the comparison below and fails there.
        for (int attempt = 0; attempt < 5; ++attempt) {
            ours = ourEntries(adapter);
            theirs = iproute2Entries(adapter);
            if (!ours || !theirs || *ours == *theirs)
                break;
        }
        // Our reading must succeed for every adapter listed, while an adapter that ip gives no
        // array for is passed over.
        ASSERT_TRUE(ours);
        if (!theirs)
            continue;
        EXPECT_EQ(*ours, *theirs) << adapter;
        ++compared;
    }
    // Without this the test would pass with nothing checked if ip gave no usable list for any
    // adapter.
    EXPECT_GT(compared, 0);
}

TEST(Neighbours, AnAdapterTheSystemDoesNotHaveIsAnError) {
    // A name that would fit but does not exist, an empty one, and one past Linux's limit of 15
    // characters must end in the same error text and kind.
    for (const std::string name : {"vorna-no-such", "", "an-adapter-name-far-too-long-for-linux"}) {
        const auto read = platform::neighbours(name);
        ASSERT_FALSE(read) << name;
        EXPECT_EQ(read.error().text, "if_nametoindex " + name + ": No such device");
        EXPECT_EQ(read.error().kind, ErrorKind::FileNotFound);
    }
}

}  // namespace
}  // namespace vorna
