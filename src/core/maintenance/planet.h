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
#include <stop_token>
#include <string_view>

#include "base/error.h"
#include "core/service/service_commands.h"
#include "platform/admin_install.h"
#include "platform/platform.h"

namespace vorna {

// Downloads url into "tmp" in the service's home directory, creating the directory when it
// is missing. Succeeds exactly when "tmp" holds the whole body of an answer with status 200
// and that body is laid out as a root-server file (planet_format.h); an answer of another
// status leaves "tmp" untouched, a body that is not such a file is removed again. Failures are
// logged and returned.
Outcome dlPlanet(std::string_view url, std::stop_token stop = {});

// Restarts the service after the planet file was replaced; its error is all that is read. The
// check's stop is handed on.
using ServiceRestart = std::function<CommandResult(std::stop_token stop)>;

struct PlanetCheckSetup {
    ServiceRestart restartService = [](std::stop_token stop) {
        return runCmd_ZtOne_Restart(std::move(stop));
    };
    // Whether this user may replace the installed planet file.
    std::function<bool(const std::filesystem::path& file)> mayReplace = platform::mayReplace;
    std::function<platform::AdminInstallResult(
        std::string_view content, const std::filesystem::path& target, std::stop_token stop)>
        installAsAdministrator = platform::installAsAdministrator;
    // Ends the download, the administrator's install and the restart early (the program is
    // quitting); nothing is installed after a download that was cut short.
    std::stop_token stop{};
};

enum class PlanetCheckEnd {
    Done,     // up to date, replaced, or failed (the log says which)
    Refused,  // the user refused the administrator's rights: nothing changed
};

// The whole check against planetURL(). Reports through the log and never fails; the end tells
// only whether the user refused to install a new copy.
PlanetCheckEnd chkPlanet(const ServiceRestart& restartService = PlanetCheckSetup{}.restartService,
                         std::stop_token stop = {});
PlanetCheckEnd chkPlanetWith(const PlanetCheckSetup& setup);

}  // namespace vorna
