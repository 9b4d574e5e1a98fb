#include "core/traffic/rate_text.h"

#include <gtest/gtest.h>

namespace vorna {
namespace {

TEST(HumanRate, PowersOf1024WithOneDecimalBelowTen) {
    const struct {
        uint64_t rate;
        const char* text;
    } cases[] = {
        {0, "0 B/s"},
        {1, "1 B/s"},
        {1023, "1023 B/s"},
        {1024, "1.0 KiB/s"},
        {1536, "1.5 KiB/s"},
        {10188, "9.9 KiB/s"},
        {10189, "10 KiB/s"},  // 9.95 and up would print as 10.0
        {1048575, "1024 KiB/s"},
        {1048576, "1.0 MiB/s"},
        {12 * 1048576, "12 MiB/s"},
        {uint64_t{3} << 30, "3.0 GiB/s"},
        {~uint64_t{0}, "16777216 TiB/s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(humanRate(c.rate), c.text) << c.rate;
}

TEST(RateScale, StepsOfOneTwoOrFiveInTheUnitOfTheTop) {
    const struct {
        uint64_t highest;
        uint64_t top;
        uint64_t step;
    } cases[] = {
        {0, 80, 20},  // idle
        {64, 80, 20},
        {300, 400, 100},
        {999, 2000, 500},
        {3000, 4 * 1024, 1024},
        {4096, 4 * 1024, 1024},
        {4097, 8 * 1024, 2 * 1024},
        {150 * 1024, 200 * 1024, 50 * 1024},
        {1048576, 4 * 1048576, 1048576},
        {900 * 1048576, 2000 * uint64_t{1048576}, 500 * uint64_t{1048576}},
    };
    for (const auto& c : cases) {
        const RateScale scale = rateScale(c.highest);
        EXPECT_EQ(scale.top, c.top) << c.highest;
        EXPECT_EQ(scale.step, c.step) << c.highest;
        EXPECT_GE(scale.top, c.highest);
        EXPECT_EQ(scale.top, 4 * scale.step);
    }
    EXPECT_GE(rateScale(~uint64_t{0} / 8).top, ~uint64_t{0} / 8);
}

}  // namespace
}  // namespace vorna
