// The status section: the local node's address, ports and online state.
#include "core/report/reports.h"

namespace vorna {

std::string statusReport(const ReportSnapshot& snapshot) {
    static const SZtStatus none;
    const SZtStatus* status = snapshot.status ? snapshot.status.get() : &none;
    const SSetting& settings = status->Config.Settings;

    const ReportLabels& labels = reportLabels(snapshot.language);

    std::string out = std::string(labels.localTitle) + "\r\n";
    out += labels.nodeId + status->Address + "\r\n";
    out += labels.primaryPort + std::to_string(settings.PrimaryPort) + "\r\n";
    // The alternate port shown is the third one of the settings.
    out += labels.alternatePort + std::to_string(settings.TertiaryPort) + "\r\n";
    out += labels.online;
    out += status->Online ? "Yes\r\n" : "No\r\n";
    out += "\r\n";
    return out;
}

}  // namespace vorna
