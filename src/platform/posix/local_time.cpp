// Local time on POSIX systems: localtime_r gives the offset with the calendar time.
#include "platform/platform.h"

namespace vorna::platform {

LocalTime localTime(std::time_t moment) {
    LocalTime local;
    localtime_r(&moment, &local.calendar);
    local.offsetSeconds = local.calendar.tm_gmtoff;
    return local;
}

}  // namespace vorna::platform
