// The network section: one block per joined network with its adapter and adapter traffic.
#include <cinttypes>
#include <cstdio>

#include "core/report/reports.h"
#include "core/report/visual_width.h"
#include "platform/platform.h"

namespace vorna {

namespace {
// "<label>%7d KB %7d \r\n": kibibytes rounded down, then packets.
std::string trafficLine(const char* label, uint64_t bytes, uint64_t packets) {
    char numbers[64];
    // The width of 7 is a minimum: larger numbers widen the line and are not cut. At worst 17
    // digits of kibibytes and 20 of packets make 44 characters, which fit the buffer. 2047 bytes
    // show as 1 KB.
    std::snprintf(numbers, sizeof numbers, "%7" PRIu64 " KB %7" PRIu64 " \r\n", bytes >> 10,
                  packets);
    return std::string(label) + numbers;
}

void appendNetwork(std::string& out, const SZtNetwok& net, const SNetIOStat* traffic,
                   const ReportLabels& labels) {
    out += "-------- [ " + leftAlignString(net.Name, 12) + " ] --------\r\n";
    out += labels.adapter + net.PortDeviceName + "\r\n";
    out += labels.networkId + net.Id + "\r\n";
    for (const std::string& address : net.AssignedAddresses) {
        out += labels.address + address + "\r\n";
    }
    out += labels.mac + net.Mac + "\r\n";
    out += labels.type + net.Type + "\r\n";
    out += labels.status + net.Status + "\r\n";

    if (traffic != nullptr) {
        out += trafficLine(labels.sent, traffic->BytesSent, traffic->PacketsSent);
        out += trafficLine(labels.received, traffic->BytesRecv, traffic->PacketsRecv);
    }
    out += "\r\n";
}
}  // namespace

std::string networkReport(const ReportSnapshot& snapshot) {
    std::string out;
    if (!snapshot.networks)
        return out;
    const ReportLabels& labels = reportLabels(snapshot.language);
    for (const SZtNetwok& net : *snapshot.networks) {
        // By the adapter's name: two entries of one id (the service may list it twice) each
        // have their own adapter.
        const auto traffic =
            snapshot.traffic.find(platform::adapterNameOfNetwork(net.Id, net.PortDeviceName));
        appendNetwork(out, net, traffic == snapshot.traffic.end() ? nullptr : &traffic->second,
                      labels);
    }
    return out;
}

}  // namespace vorna
