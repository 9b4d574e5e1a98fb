// Installing a file with the administrator's rights: not offered on Windows, where the service's
// folder is written with the rights the program was started with.
#include "platform/admin_install.h"

namespace vorna::platform {

AdminInstallResult installAsAdministrator(const std::filesystem::path& /*source*/,
                                          const std::filesystem::path& target,
                                          std::stop_token /*stop*/) {
    return {.refused = false,
            .error = Error("no administrator install on this system: " + target.string())};
}

}  // namespace vorna::platform
