// The bookkeeping of a send in pieces: whatever the system takes each time, every byte goes out
// once, in order, and empty pieces neither stop nor repeat anything.
#include "platform/pending_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorna::platform {
namespace {

TEST(PendingPieces, EveryByteGoesOutOnceInOrderWhateverEachSendTakes) {
    struct Case {
        const char* name;
        std::vector<std::string_view> pieces;
        size_t batch;  // pieces handed to one send at the most
        size_t takes;  // bytes the system takes at the most each time
    };
    const Case cases[] = {
        {"nothing", {}, 8, 100},
        {"only empty pieces", {"", "", ""}, 8, 100},
        {"all at once", {"GET / HTTP/1.1\r\n", "Host: x\r\n", "\r\n"}, 8, 1000},
        {"a byte at a time", {"ab", "", "cde", "f"}, 8, 1},
        {"cut inside pieces", {"abcdef", "ghij", "klmnopq"}, 8, 4},
        {"cut at the ends of pieces", {"abc", "def", "ghi"}, 8, 3},
        {"more pieces than a batch", {"a", "bc", "", "def", "g", "hijk", "l"}, 2, 100},
        {"empty pieces within a batch", {"ab", "", "", "cd", ""}, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected;
        for (const std::string_view piece : c.pieces)
            expected += piece;

        PendingPieces pending(c.pieces);
        std::string sent;
        int rounds = 0;
        while (!pending.done()) {
            ASSERT_LT(++rounds, 1000) << "no progress";
            std::vector<std::string_view> batch(c.batch);
            const size_t count = pending.next(batch);
            ASSERT_GT(count, 0u);
            size_t taken = 0;
            for (size_t i = 0; i < count && taken < c.takes; ++i) {
                const std::string_view part = batch[i].substr(0, c.takes - taken);
                sent += part;
                taken += part.size();
            }
            pending.advance(taken);
        }
        EXPECT_EQ(sent, expected);
    }
}

}  // namespace
}  // namespace vorna::platform
