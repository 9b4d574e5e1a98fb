// The status section: the local node's address, ports and online state.
#include "core/report/reports.h"

namespace vorna {

std::string statusReport(const ReportSnapshot& snapshot) {
    static const SZtStatus none;
    const SZtStatus* status = snapshot.status ? snapshot.status.get() : &none;
    const SSetting& settings = status->Config.Settings;

    std::string out = "-------- 本地信息 --------\r\n";
    out += "本地编号: " + status->Address + "\r\n";
    out += "默认端口: " + std::to_string(settings.PrimaryPort) + "\r\n";
    // The alternate port shown is the third one of the settings.
    out += "备用端口: " + std::to_string(settings.TertiaryPort) + "\r\n";
    out += status->Online ? "在线状态: Yes\r\n" : "在线状态: No\r\n";
    out += "\r\n";
    return out;
}

}  // namespace vorna
