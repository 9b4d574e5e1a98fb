// Adapter counters from IP Helper, read for real.
#include <gtest/gtest.h>

#include <set>

#include "platform/platform.h"

namespace vorna {
namespace {

// Whole UTF-8 sequences only, none of them a NUL.
bool isUtf8Text(const std::string& text) {
    // Here i stands at the first byte of a sequence on every pass, so a text passes only when its
    // last sequence ends exactly at the end. An empty text passes.
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0)
            return false;
        // The high bits of the first byte give the length: 0xE5 shifted right by 4 is 14, so three
        // bytes. A continuation byte such as 0x80 matches none of the patterns and gets 0.
        const size_t length = byte < 0x80         ? 1
                              : (byte >> 5) == 6  ? 2
                              : (byte >> 4) == 14 ? 3
                              : (byte >> 3) == 30 ? 4
                                                  : 0;
        // Refusing length 0 also keeps the loop from standing still, and the end check keeps
        // text[i + k] below within the text.
        if (length == 0 || i + length > text.size())
            return false;
        // Each further byte must have the form 10xxxxxx, which is 2 once shifted right by 6.
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2)
                return false;
        }
        i += length;
    }
    return true;
}

TEST(ReadAdapterCounters, GivesEveryAdapterWithItsNameAndPlausibleCounts) {
    const auto first = platform::readAdapterCounters();
    ASSERT_TRUE(first) << first.error().text;
    ASSERT_FALSE(first->empty()) << "no adapter at all";
    std::set<std::string> names;
    for (const auto& adapter : *first) {
        EXPECT_FALSE(adapter.Name.empty());
        EXPECT_TRUE(isUtf8Text(adapter.Name)) << adapter.Name;
        names.insert(adapter.Name);
        // Every packet carries at least one byte.
        EXPECT_GE(adapter.BytesSent, adapter.PacketsSent) << adapter.Name;
        EXPECT_GE(adapter.BytesRecv, adapter.PacketsRecv) << adapter.Name;
    }
    // The set drops duplicates, so the sizes agree only if each name is unique. The comparison
    // below pairs the two readings by name and relies on that.
    EXPECT_EQ(names.size(), first->size()) << "adapter names repeat";

    // Counters only grow while the adapters stay.
    const auto second = platform::readAdapterCounters();
    ASSERT_TRUE(second) << second.error().text;
    // An adapter found in only one of the two readings has no partner and is passed over, so one
    // that comes or goes in between does not fail the test.
    for (const auto& later : *second) {
        for (const auto& earlier : *first) {
            if (earlier.Name != later.Name)
                continue;
            EXPECT_GE(later.BytesSent, earlier.BytesSent) << later.Name;
            EXPECT_GE(later.BytesRecv, earlier.BytesRecv) << later.Name;
            EXPECT_GE(later.PacketsSent, earlier.PacketsSent) << later.Name;
            EXPECT_GE(later.PacketsRecv, earlier.PacketsRecv) << later.Name;
        }
    }
}

TEST(AdapterNameOfNetwork, IsTheServicesAdapterNameWhateverThePortDevice) {
    // The same name is expected with and without a port device, so it has to come from the network
    // ID alone.
    EXPECT_EQ(platform::adapterNameOfNetwork("8056c2e21c000001", ""),
              "ZeroTier One [8056c2e21c000001]");
    EXPECT_EQ(platform::adapterNameOfNetwork("8056c2e21c000001", "ztmjfmfyq5"),
              "ZeroTier One [8056c2e21c000001]");
}

}  // namespace
}  // namespace vorna
