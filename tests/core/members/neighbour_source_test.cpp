#include "core/members/neighbour_source.h"

#include <gtest/gtest.h>

#include "core/members/member_mac.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

// What `ip neigh` printed on a machine with a ZeroTier adapter, and the lines that must not
// count.
const char* const table =
    "10.147.17.20 dev ztmjfmfyq5 lladdr f2:ad:e5:d8:00:d8 REACHABLE\n"
    "fd7b:36a5:c17d::1 dev ztmjfmfyq5 lladdr f2:ad:e5:d8:00:d8 router STALE\n"
    "10.147.17.21 dev ztmjfmfyq5 FAILED\n"
    "10.147.17.22 dev ztmjfmfyq5 lladdr f2:ad:e5:d8:00:01 INCOMPLETE\n"
    "192.0.2.1 dev eth0 lladdr 02:fc:00:00:00:05 REACHABLE\n"
    "10.147.17.23 dev ztmjfmfyq5 lladdr f2:ad:e5:d8 STALE\n"
    "garbage\n"
    "\n"
    "10.147.17.24 dev ztmjfmfyq5 lladdr F2:AD:E5:D8:00:02 PERMANENT";

TEST(NeighbourTable, KeepsTheAdaptersResolvedEntriesOnly) {
    const auto entries = parseNeighbourTable(table, "ztmjfmfyq5");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], (Neighbour{"10.147.17.20", *macValue("f2:ad:e5:d8:00:d8")}));
    EXPECT_EQ(entries[1], (Neighbour{"fd7b:36a5:c17d::1", *macValue("f2:ad:e5:d8:00:d8")}));
    EXPECT_EQ(entries[2], (Neighbour{"10.147.17.24", *macValue("f2:ad:e5:d8:00:02")}));
    EXPECT_EQ(parseNeighbourTable(table, "eth0").size(), 1u);
    EXPECT_TRUE(parseNeighbourTable(table, "ztmjfmfyq").empty());
    EXPECT_TRUE(parseNeighbourTable("", "ztmjfmfyq5").empty());
}

TEST(NeighbourTable, AnAdapterNameMayHoldBlanks) {
    const char* const windows =
        "10.147.17.20 dev ZeroTier One [7b36a5c17dd3d6f3] lladdr f2:ad:e5:d8:00:d8 REACHABLE\n"
        "10.147.17.21 dev ZeroTier One [7b36a5c17dd3d6f4] lladdr f2:ad:e5:d8:00:01 REACHABLE\n"
        "10.147.17.22 dev ZeroTier One [7b36a5c17dd3d6f3] lladdr\n";
    const auto entries = parseNeighbourTable(windows, "ZeroTier One [7b36a5c17dd3d6f3]");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].address, "10.147.17.20");
    EXPECT_TRUE(parseNeighbourTable(windows, "ZeroTier One").empty());
    EXPECT_TRUE(parseNeighbourTable(windows, "One [7b36a5c17dd3d6f3]").empty());
}

TEST(NeighbourTable, TheFileIsReadAtEveryCallAndAMissingOneIsAnError) {
    test::TempDir dir;
    const auto source = neighbourTableFile(dir / "neigh.txt");
    EXPECT_FALSE(source("ztmjfmfyq5"));
    test::writeFile(dir / "neigh.txt", table);
    auto first = source("ztmjfmfyq5");
    ASSERT_TRUE(first) << first.error().text;
    EXPECT_EQ(first->size(), 3u);
    test::writeFile(dir / "neigh.txt", "10.1.1.1 dev ztmjfmfyq5 lladdr f2:ad:e5:d8:00:03 DELAY\n");
    auto second = source("ztmjfmfyq5");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->size(), 1u);
}

TEST(NeighbourTable, TheEnvironmentChoosesTheFileOnlyWhenSet) {
    test::TempDir dir;
    test::writeFile(dir / "neigh.txt", table);
    test::ScopedEnv env;
    env.set(neighbourTableVariable, (dir / "neigh.txt").string());
    auto fromFile = neighbourSourceFromEnvironment()("ztmjfmfyq5");
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->size(), 3u);

    // Unset or empty: the system's own table, which has no such adapter.
    env.set(neighbourTableVariable, "");
    EXPECT_FALSE(neighbourSourceFromEnvironment()("ztmjfmfyq5"));
    env.unset(neighbourTableVariable);
    EXPECT_FALSE(neighbourSourceFromEnvironment()("ztmjfmfyq5"));
}

}  // namespace
}  // namespace vorna
