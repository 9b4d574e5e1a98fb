// Windows has no freedesktop notification service: the tray's balloon shows notifications.
#include "platform/platform.h"

namespace vorna::platform {

Result<uint32_t> showDesktopNotification(const DesktopNotification& /*notification*/) {
    return fail("no desktop notification service on Windows");
}

}  // namespace vorna::platform
