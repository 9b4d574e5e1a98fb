// Local time and its offset from UTC through the Microsoft C runtime and the zone in TZ.
#include <gtest/gtest.h>
#include <time.h>

#include <optional>

#include "platform/platform.h"
#include "support/scoped_env.h"

namespace vorna {
namespace {

// TZ for one test, the C runtime told to reread it then and afterwards.
class ZoneFromTz {
  public:
    explicit ZoneFromTz(const char* zone) {
        env_->set("TZ", zone);
        ::_tzset();
    }
    ~ZoneFromTz() {
        env_.reset();
        ::_tzset();
    }

  private:
    std::optional<test::ScopedEnv> env_{std::in_place};
};

constexpr std::time_t kJanuary = 1704110400;  // 2024-01-01 12:00:00 UTC
constexpr std::time_t kJuly = 1720872000;     // 2024-07-13 12:00:00 UTC

// Summer time from TZ's rules is left out: Wine's C runtime takes it from the system's zone.
TEST(LocalTime, OffsetsFollowTheZoneInTz) {
    struct Case {
        const char* zone;
        std::time_t moment;
        long offset;
        int hour;
    };
    const Case cases[] = {
        {"UTC0", kJanuary, 0, 12},
        {"JST-9", kJanuary, 9 * 3600, 21},
        {"CST-8", kJuly, 8 * 3600, 20},
        {"EST5EDT", kJanuary, -5 * 3600, 7},
        {"IST-5:30", kJanuary, 5 * 3600 + 1800, 17},
    };
    for (const auto& c : cases) {
        ZoneFromTz zone(c.zone);
        const auto local = platform::localTime(c.moment);
        EXPECT_EQ(local.offsetSeconds, c.offset) << c.zone << " at " << c.moment;
        EXPECT_EQ(local.calendar.tm_hour, c.hour) << c.zone << " at " << c.moment;
        EXPECT_EQ(local.calendar.tm_year, 124) << c.zone;
    }
}

TEST(LocalTime, CalendarIsTheMomentMovedByTheOffset) {
    // The system's own zone, whatever it is here.
    for (const std::time_t moment : {kJanuary, kJuly, std::time_t{0} + 86400, std::time(nullptr)}) {
        const auto local = platform::localTime(moment);
        std::tm shifted{};
        const std::time_t moved = moment + local.offsetSeconds;
        ASSERT_EQ(::gmtime_s(&shifted, &moved), 0);
        EXPECT_EQ(local.calendar.tm_year, shifted.tm_year) << moment;
        EXPECT_EQ(local.calendar.tm_yday, shifted.tm_yday) << moment;
        EXPECT_EQ(local.calendar.tm_hour, shifted.tm_hour) << moment;
        EXPECT_EQ(local.calendar.tm_min, shifted.tm_min) << moment;
        EXPECT_EQ(local.calendar.tm_sec, shifted.tm_sec) << moment;
    }
}

}  // namespace
}  // namespace vorna
