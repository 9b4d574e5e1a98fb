#include "core/traffic/rate_text.h"

#include <array>
#include <cstdio>

namespace vorna {

namespace {

constexpr std::array<const char*, 5> units = {"B/s", "KiB/s", "MiB/s", "GiB/s", "TiB/s"};

}  // namespace

std::string humanRate(uint64_t bytesPerSecond) {
    size_t unit = 0;
    double value = static_cast<double>(bytesPerSecond);
    while (value >= 1024.0 && unit + 1 < units.size()) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    if (unit == 0 || value >= 9.95)
        std::snprintf(text, sizeof text, "%.0f %s", value, units[unit]);
    else
        std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

RateScale rateScale(uint64_t highest, int steps) {
    if (steps < 1)
        steps = 1;
    constexpr uint64_t smallestHighest = 64;  // an idle adapter still gets a scale
    if (highest < smallestHighest)
        highest = smallestHighest;
    // The unit the top will be shown in: the largest power of 1024 not above highest.
    uint64_t unit = 1;
    while (unit <= (uint64_t{1} << 50) && highest / unit >= 1024)
        unit *= 1024;
    // The smallest 1, 2 or 5 times a power of ten of that unit whose steps reach highest.
    const uint64_t perStep =
        (highest + static_cast<uint64_t>(steps) - 1) / static_cast<uint64_t>(steps);
    uint64_t decade = 1;
    for (;;) {
        for (const uint64_t factor : {1u, 2u, 5u}) {
            const uint64_t step = factor * decade * unit;
            if (step >= perStep)
                return {step * static_cast<uint64_t>(steps), step};
        }
        decade *= 10;
    }
}

}  // namespace vorna
