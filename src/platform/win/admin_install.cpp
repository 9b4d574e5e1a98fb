// Installing the service's planet file with the administrator's rights: directly when the
// program holds them, otherwise through its helper, started by the consent prompt.
#include "platform/admin_install.h"

#include <string>

#include "platform/platform.h"
#include "platform/win/admin_helper.h"
#include "platform/win/elevation.h"
#include "platform/win/service_files.h"
#include "platform/win/text_conversion.h"

namespace vorna::platform {

AdminInstallResult installAsAdministrator(std::string_view content,
                                          const std::filesystem::path& target,
                                          std::stop_token /*stop*/) {
    AdminInstallResult result;
    if (content.size() > win::kAdminInstallLimit) {
        result.error = Error("the file to install holds " + std::to_string(content.size()) +
                                 " bytes, more than the administrator's helper takes",
                             ErrorKind::TooLarge);
        return result;
    }
    if (win::runsElevated()) {
        if (auto installed = win::installServiceFile(target, content); !installed)
            result.error = installed.error();
        return result;
    }
    // The helper's command line is fixed: it installs the standard folder's planet file only.
    const std::filesystem::path planet = win::standardServiceHome() / L"planet";
    if (target.lexically_normal() != planet) {
        result.error = Error("the administrator's helper installs " + win::pathText(planet) +
                             " only, not " + win::pathText(target));
        return result;
    }
    const auto self = executablePath();
    if (!self) {
        result.error = self.error();
        return result;
    }
    return win::installThroughHelper(*self, win::adminParameters(win::AdminAction::InstallPlanet),
                                     content);
}

}  // namespace vorna::platform
