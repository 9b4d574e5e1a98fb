#pragma once
// Start-up loading of the service's files and the saved-networks file into the context.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorna {

inline constexpr const char* savedNetworksFileName = "saved_networks.json";

struct ConfigLoadResult {
    std::string message;  // names every file that failed, always ends with the hint
    std::vector<std::string> failedFiles;  // the same files, in the message's order
    std::optional<Error> error;            // the token file's read error alone
};

ConfigLoadResult ztLoadCfg();

Outcome ztLoadJson(std::string_view fileName);
Outcome ztLoadClientID(const std::filesystem::path& path);
Outcome ztLoadLocal(const std::filesystem::path& path);
Outcome ztLoadPort(const std::filesystem::path& path);
Outcome ztLoadAuth(const std::filesystem::path& path);

}  // namespace vorna
