// The neighbour table from IP Helper, read for real.
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace vorna {
namespace {

// The names come from readAdapterCounters, so neighbours is asked only about adapters the system
// has just listed. An adapter with no neighbours passes, as the inner loop then has nothing to
// check; a failed call ends the test.
TEST(Neighbours, EveryAdapterCanBeAskedAndItsEntriesAreWholeAddresses) {
    const auto adapters = platform::readAdapterCounters();
    ASSERT_TRUE(adapters) << adapters.error().text;
    ASSERT_FALSE(adapters->empty());
    for (const SNetIOStat& adapter : *adapters) {
        const auto entries = platform::neighbours(adapter.Name);
        ASSERT_TRUE(entries) << adapter.Name << ": " << entries.error().text;
        for (const Neighbour& entry : *entries) {
            // Dotted IPv4 or IPv6 with colons, as inet_ntop writes them.
            EXPECT_NE(entry.address.find_first_of(".:"), std::string::npos) << entry.address;
        }
    }
}

TEST(Neighbours, AnAdapterTheSystemDoesNotHaveIsAnError) {
    // An empty name has to fail in the same way as an unknown one; its message then starts with
    // "ConvertInterfaceAliasToLuid : ".
    for (const std::string name : {"ZeroTier One [0000000000000000]", ""}) {
        const auto entries = platform::neighbours(name);
        ASSERT_FALSE(entries) << name;
        EXPECT_TRUE(entries.error().text.starts_with("ConvertInterfaceAliasToLuid " + name + ": "))
            << entries.error().text;
        EXPECT_EQ(entries.error().kind, ErrorKind::FileNotFound);
    }
}

}  // namespace
}  // namespace vorna
