#pragma once
// Byte rates in the units a reader takes in at a glance, and the scale of a chart of them.
#include <cstdint>
#include <string>

namespace vorna {

// "0 B/s", "512 B/s", "1.5 KiB/s", "12 MiB/s", "3.4 GiB/s": powers of 1024, one decimal below
// ten units, none above.
std::string humanRate(uint64_t bytesPerSecond);

// The top of a chart's rate axis for rates up to highest, and the step between its lines: the
// step is 1, 2 or 5 times a power of ten of the unit the top is shown in (1 KiB/s, 2 KiB/s,
// 50 MiB/s, ...), and the top `steps` steps of it, at least highest. Rates below 64 B/s get
// the scale of 64 B/s (80 B/s in 4 steps), so an idle adapter's chart is a line at the
// bottom rather than noise blown up.
struct RateScale {
    uint64_t top = 0;
    uint64_t step = 0;
};
RateScale rateScale(uint64_t highest, int steps = 4);

}  // namespace vorna
