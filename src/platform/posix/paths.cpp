// Where the service's files and the saved-networks file live on Linux.
#include <unistd.h>

#include <cstdlib>

#include "platform/platform.h"

namespace vorna::platform {

namespace {
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::filesystem::path homeDir() {
    const std::string home = environment("HOME");
    return home.empty() ? std::filesystem::path(".") : std::filesystem::path(home);
}
}  // namespace

std::filesystem::path serviceHomeDir() {
    const std::string overridden = environment("VORNA_SERVICE_HOME");
    return overridden.empty() ? std::filesystem::path("/var/lib/zerotier-one")
                              : std::filesystem::path(overridden);
}

std::filesystem::path savedNetworksPath(std::string_view fileName) {
    const std::string appData = environment("APPDATA");
    if (!appData.empty()) {
        // "..\Local\ZeroTier\" beside the roaming folder, as on Windows.
        return (std::filesystem::path(appData) / ".." / "Local" / "ZeroTier" / fileName)
            .lexically_normal();
    }
    const std::string dataHome = environment("XDG_DATA_HOME");
    const std::filesystem::path base =
        dataHome.empty() ? homeDir() / ".local" / "share" : std::filesystem::path(dataHome);
    return base / "ZeroTier" / fileName;
}

namespace {
std::filesystem::path configHome() {
    const std::string value = environment("XDG_CONFIG_HOME");
    // XDG base directories are absolute paths; a relative value is ignored.
    const bool usable = !value.empty() && value.front() == '/';
    return usable ? std::filesystem::path(value) : homeDir() / ".config";
}
}  // namespace

std::filesystem::path userConfigDir() {
    return configHome() / "vorna";
}

std::optional<std::filesystem::path> userAutostartDir() {
    return configHome() / "autostart";
}

std::filesystem::path programStateDir() {
    // XDG folders are absolute: a relative value counts as unset.
    const std::filesystem::path stateHome(environment("XDG_STATE_HOME"));
    return (stateHome.is_absolute() ? stateHome : homeDir() / ".local" / "state") / "vorna";
}

bool mayWrite(const std::filesystem::path& folder) {
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool mayReplace(const std::filesystem::path& file) {
    // A rename asks only the folder.
    const std::filesystem::path folder = file.parent_path();
    return mayWrite(folder.empty() ? std::filesystem::path(".") : folder);
}

Result<std::filesystem::path> userTokenCopyPath() {
    const std::filesystem::path home(environment("HOME"));
    if (!home.is_absolute()) {
        return fail(
            "HOME is not set to an absolute path: there is no place for the user's copy "
            "of the service token");
    }
    return home / ".zeroTierOneAuthToken";
}

ArchiveForm nativeArchiveForm() {
    // Every desktop opens a gzip-compressed tar; zip needs a package of its own on some.
    return ArchiveForm::TarGz;
}

}  // namespace vorna::platform
