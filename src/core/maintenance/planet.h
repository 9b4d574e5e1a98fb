#pragma once
// Keeps the service's root-server file ("planet" in its home directory) equal to the published
// copy: fetch it into "tmp" beside it, compare the MD5 digests, put the download in place when
// they differ and restart the service so it takes the new file up.
#include <functional>
#include <string_view>

#include "core/error.h"
#include "core/service/service_commands.h"

namespace vorna {

// Downloads url into "tmp" in the service's home directory, creating the directory when it
// is missing. Succeeds exactly when "tmp" holds the whole, non-empty body of an answer with
// status 200; any other answer leaves "tmp" untouched. Failures are logged and returned.
Outcome dlPlanet(std::string_view url);

// Restarts the service after the planet file was replaced; its error is all that is read.
using ServiceRestart = std::function<CommandResult()>;

// The whole check against planetURL(). Reports only through the log and never fails.
void chkPlanet(const ServiceRestart& restartService = runCmd_ZtOne_Restart);

}  // namespace vorna
