#pragma once
// Asking systemd for a unit's state over D-Bus (libsystemd's sd-bus), on one connection to
// the system bus kept per thread, instead of a systemctl child process per query.
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorna::platform::posix {

// True when there is a system bus to ask: DBUS_SYSTEM_BUS_ADDRESS is set, or the standard
// socket exists. A machine without one has no systemd to ask over D-Bus either.
bool systemBusConfigured();

// The unit's ActiveState ("active", "inactive", "failed", "activating", ...); nullopt for a
// unit that systemd does not know (LoadState "not-found") and on a bus where no systemd
// answers. An unreachable bus or a failed call is an error; the next query then opens a new
// connection.
Result<std::optional<std::string>> systemdUnitActiveState(std::string_view unit);

}  // namespace vorna::platform::posix
