#include "app/windows/service_button.h"

#include <QCoreApplication>
#include <vector>

#include "base/text.h"
#include "core/log/logger.h"
#include "core/service/service_commands.h"

namespace vorna {

std::optional<ServiceState> serviceStateFor(const platform::CommandResult& query) {
    if (query.error) {
        LogError(*query.error);
        return ServiceState::Unknown;
    }
    const std::string state = getStateFromJSON(parseToJSON(query.output), "STATE");
    const std::vector<std::string> pieces = splitAtBlanks(state);
    if (pieces.size() < 3)
        return std::nullopt;
    LogInfo(pieces);
    if (pieces[2] == "STOPPED")
        return ServiceState::Stopped;
    if (pieces[2] == "RUNNING")
        return ServiceState::Running;
    return std::nullopt;
}

QString serviceButtonText(ServiceState state) {
    switch (state) {
        case ServiceState::NotAsked:
            break;
        case ServiceState::Unknown:
            return QCoreApplication::translate("ServiceButton", "Server 状态未知 ");
        case ServiceState::Stopped:
            return QCoreApplication::translate("ServiceButton", "Service STOPPED 点击启动");
        case ServiceState::Running:
            return QCoreApplication::translate("ServiceButton", "Service RUNNING 点击停止");
    }
    return QCoreApplication::translate("ServiceButton", " Server[未知] ");
}

std::optional<ServiceTap> serviceTapFor(ServiceState state) {
    if (state == ServiceState::Stopped)
        return ServiceTap{"start", true};
    if (state == ServiceState::Running)
        return ServiceTap{"stop", false};
    return std::nullopt;
}

}  // namespace vorna
