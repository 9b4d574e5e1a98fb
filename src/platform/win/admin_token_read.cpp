// The service's token on Windows: the file is the administrators' alone. An elevated program
// reads it itself; otherwise its helper reads it with the rights asked for through the
// consent prompt and hands it back.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win/admin_helper.h"
#include "platform/win/elevation.h"
#include "platform/win/service_files.h"
#include "platform/win/text_conversion.h"

namespace vorna::platform {

AdminTokenRead readServiceTokenAsAdministrator(const std::filesystem::path& serviceHome,
                                               std::stop_token /*stop*/) {
    AdminTokenRead read;
    if (win::runsElevated()) {
        auto token = win::readServiceFile(serviceHome / L"authtoken.secret", adminReadLimit);
        if (!token) {
            read.ending = AdminTokenRead::Ending::Failed;
            read.reason = token.error().text;
            return read;
        }
        read.ending = AdminTokenRead::Ending::Read;
        read.token = std::move(*token);
        return read;
    }
    // The helper's command line is fixed, so it knows no other folder than the standard one.
    const std::filesystem::path standard = win::standardServiceHome();
    if (serviceHome.lexically_normal() != standard) {
        read.ending = AdminTokenRead::Ending::Failed;
        read.reason = "the administrator's helper reads the token in " + win::pathText(standard) +
                      " only, not in " + win::pathText(serviceHome);
        return read;
    }
    const auto self = executablePath();
    if (!self) {
        read.ending = AdminTokenRead::Ending::Failed;
        read.reason = self.error().text;
        return read;
    }
    return win::readTokenThroughHelper(*self,
                                       win::adminParameters(win::AdminAction::ReadServiceToken));
}

bool canAskForAdminRights() {
    return true;
}

std::string manualTokenCopyCommand(const std::filesystem::path& /*serviceHome*/) {
    return {};
}

std::optional<int> runAdministratorAction(int argc, const char* const* argv) {
    const auto action = win::adminActionOf(argc, argv);
    if (!action)
        return std::nullopt;
    return win::performAdminAction(*action, win::standardServiceHome());
}

}  // namespace vorna::platform
