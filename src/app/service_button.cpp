#include "app/service_button.h"

#include <vector>

#include "core/log/logger.h"
#include "core/service/service_commands.h"
#include "core/text.h"

namespace vorna {

std::optional<std::string> serviceButtonTextFor(const platform::CommandResult& query) {
    if (query.error) {
        LogError(*query.error);
        return std::string(kServiceButtonUnknownText);
    }
    const std::string state = getStateFromJSON(parseToJSON(query.output), "STATE");
    const std::vector<std::string> pieces = splitAtBlanks(state);
    if (pieces.size() < 3)
        return std::nullopt;
    LogInfo(pieces);
    if (pieces[2] == "STOPPED")
        return "Service " + pieces[2] + " 点击启动";
    if (pieces[2] == "RUNNING")
        return "Service " + pieces[2] + " 点击停止";
    return std::nullopt;
}

std::optional<ServiceTap> serviceTapFor(const std::string& buttonText) {
    if (buttonText.find("STOPPED") != std::string::npos)
        return ServiceTap{"start", true};
    if (buttonText.find("RUNNING") != std::string::npos)
        return ServiceTap{"stop", false};
    return std::nullopt;
}

}  // namespace vorna
