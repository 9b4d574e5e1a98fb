#pragma once
// Keeps the service's root-server file ("planet" in its home directory) equal to the published
// copy: fetch it into "tmp" beside it, compare the MD5 digests, put the download in place when
// they differ and restart the service so it takes the new file up.
//
// Where the user may not replace the installed file (the service's home belongs to root on
// Linux; the file is the service's on Windows), the copy is fetched into the user's own state
// folder instead and, when it differs, installed through the administrator's rights
// (platform::installAsAdministrator), asked once.
#include <filesystem>
#include <functional>
#include <string_view>

#include "base/error.h"
#include "core/service/service_commands.h"
#include "platform/admin_install.h"
#include "platform/platform.h"

namespace vorna {

// Downloads url into "tmp" in the service's home directory, creating the directory when it
// is missing. Succeeds exactly when "tmp" holds the whole, non-empty body of an answer with
// status 200; any other answer leaves "tmp" untouched. Failures are logged and returned.
Outcome dlPlanet(std::string_view url);

// Restarts the service after the planet file was replaced; its error is all that is read.
using ServiceRestart = std::function<CommandResult()>;

struct PlanetCheckSetup {
    ServiceRestart restartService = runCmd_ZtOne_Restart;
    // Whether this user may replace the installed planet file.
    std::function<bool(const std::filesystem::path& file)> mayReplace = platform::mayReplace;
    std::function<platform::AdminInstallResult(const std::filesystem::path& source,
                                               const std::filesystem::path& target)>
        installAsAdministrator = platform::installAsAdministrator;
};

enum class PlanetCheckEnd {
    Done,     // up to date, replaced, or failed (the log says which)
    Refused,  // the user refused the administrator's rights: nothing changed
};

// The whole check against planetURL(). Reports through the log and never fails; the end tells
// only whether the user refused to install a new copy.
PlanetCheckEnd chkPlanet(const ServiceRestart& restartService = runCmd_ZtOne_Restart);
PlanetCheckEnd chkPlanetWith(const PlanetCheckSetup& setup);

}  // namespace vorna
