// Where the service's files and the saved-networks file live on Windows.
#include <io.h>

#include "platform/platform.h"
#include "platform/win/text_conversion.h"

namespace vorna::platform {

std::filesystem::path serviceHomeDir() {
    const auto overridden = win::environmentVariable(L"VORNA_SERVICE_HOME");
    if (overridden && !overridden->empty())
        return std::filesystem::path(*overridden);
    return std::filesystem::path(L"C:\\ProgramData\\ZeroTier\\One");
}

std::filesystem::path savedNetworksPath(std::string_view fileName) {
    const std::filesystem::path name(win::toWide(fileName));
    const auto appData = win::environmentVariable(L"APPDATA");
    if (appData && !appData->empty()) {
        // "..\Local\ZeroTier\" beside the roaming folder: AppData\Roaming becomes AppData\Local.
        return (std::filesystem::path(*appData) / L".." / L"Local" / L"ZeroTier" / name)
            .lexically_normal();
    }
    return std::filesystem::path(L"..") / L"Local" / L"ZeroTier" / name;
}

std::filesystem::path userConfigDir() {
    const auto appData = win::environmentVariable(L"APPDATA");
    if (appData && !appData->empty())
        return std::filesystem::path(*appData) / L"vorna";
    return std::filesystem::path(L"vorna");
}

std::optional<std::filesystem::path> userAutostartDir() {
    return std::nullopt;
}

std::filesystem::path userStateDir() {
    const auto localAppData = win::environmentVariable(L"LOCALAPPDATA");
    if (localAppData && !localAppData->empty())
        return std::filesystem::path(*localAppData);
    return std::filesystem::path(L".");
}

bool mayWrite(const std::filesystem::path& folder) {
    return ::_waccess(folder.c_str(), 2) == 0;  // 2: write permission
}

std::optional<std::filesystem::path> userTokenCopyPath() {
    return std::nullopt;
}

}  // namespace vorna::platform
