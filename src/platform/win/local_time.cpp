// Local time on Windows: the offset is the local calendar time read back as if it were UTC,
// minus the moment itself.
#include <time.h>

#include "platform/platform.h"

namespace vorna::platform {

LocalTime localTime(std::time_t moment) {
    LocalTime local;
    localtime_s(&local.calendar, &moment);
    std::tm copy = local.calendar;
    local.offsetSeconds = static_cast<long>(_mkgmtime(&copy) - moment);
    return local;
}

}  // namespace vorna::platform
