// The snapshot the report sections are made from, and the sections taken from the context.
#include "core/report/reports.h"
#include "core/traffic/net_io_stats.h"
#include "platform/platform.h"

namespace vorna {

ReportSnapshot takeReportSnapshot(std::chrono::system_clock::time_point now) {
    ReportSnapshot snapshot{
        ztCtrlInfo.networks(), ztCtrlInfo.peers(), ztCtrlInfo.status(), {}, now};
    for (const SZtNetwok& net : *snapshot.networks) {
        const std::string adapter = platform::adapterNameOfNetwork(net.Id, net.PortDeviceName);
        if (std::optional<SNetIOStat> traffic = lookupNetIOStat(adapter))
            snapshot.traffic.insert_or_assign(adapter, std::move(*traffic));
    }
    return snapshot;
}

std::string diagnosticReport(const ReportSnapshot& snapshot) {
    std::string out = networkReport(snapshot);
    appendPeerReport(out, snapshot);
    out += statusReport(snapshot);
    return out;
}

std::string networkGetInfo() {
    return networkReport(takeReportSnapshot());
}

std::string PeersGetInfo(std::chrono::system_clock::time_point now) {
    return peerReport(takeReportSnapshot(now));
}

std::string statusGetInfo() {
    return statusReport(takeReportSnapshot());
}

}  // namespace vorna
