#pragma once
// The ZeroTier One service under systemd: start and stop through systemctl (and pkexec for a
// desktop user), and the state query, over D-Bus, answered in the Windows query's text.
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace vorna::platform::posix {

inline constexpr std::string_view kServiceUnit = "zerotier-one";

// "systemctl <verb> zerotier-one"; a process that is not root runs it as
// "pkexec <path of systemctl> <verb> zerotier-one". verb is "start" or "stop".
CommandResult controlSystemdService(std::string_view verb, bool runningAsRoot,
                                    std::stop_token stop = {});

// The unit's state asked over D-Bus, answered like the Windows query:
// "STATE              : 4  RUNNING" and so on. An unknown unit, an unreachable bus and a
// failed call are errors.
CommandResult querySystemdServiceOverBus();

// The same answer from "systemctl is-active zerotier-one", for systems without a system bus.
CommandResult querySystemctl();

// The query text for one answer of is-active; nullopt for an answer it does not know.
std::optional<std::string> windowsQueryText(std::string_view activeState);

}  // namespace vorna::platform::posix
