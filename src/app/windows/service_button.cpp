/*
 * Maps each service state to the translated text of the button through one switch, looking up
 * every string in the "ServiceButton" translation context.
 */
#include "app/windows/service_button.h"

#include <QCoreApplication>

namespace vorna {

QString serviceButtonText(ServiceState state) {
    switch (state) {
        // Leaves the switch for the return after it, which also catches a value outside the named
        // states, so every path returns a text.
        case ServiceState::NotAsked:
            break;
        case ServiceState::Unknown:
        case ServiceState::NoService:
            return QCoreApplication::translate("ServiceButton", "Server 状态未知 ");
        case ServiceState::RunningUnmanaged:
            return QCoreApplication::translate("ServiceButton", "Service RUNNING 无法控制");
        case ServiceState::Stopped:
            return QCoreApplication::translate("ServiceButton", "Service STOPPED 点击启动");
        case ServiceState::Running:
            return QCoreApplication::translate("ServiceButton", "Service RUNNING 点击停止");
    }
    return QCoreApplication::translate("ServiceButton", " Server[未知] ");
}

}  // namespace vorna
