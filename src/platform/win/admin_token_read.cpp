// The service's token on Windows: there is no user copy of it to make, so nothing asks for the
// administrator's rights.
#include "platform/platform.h"

namespace vorna::platform {

AdminTokenRead readServiceTokenAsAdministrator(const std::filesystem::path& /*serviceHome*/,
                                               std::stop_token /*stop*/) {
    AdminTokenRead read;
    read.ending = AdminTokenRead::Ending::Unavailable;
    read.reason = "reading the service token as administrator is not available on Windows";
    return read;
}

bool canAskForAdminRights() {
    return false;
}

std::string manualTokenCopyCommand(const std::filesystem::path& /*serviceHome*/) {
    return {};
}

}  // namespace vorna::platform
