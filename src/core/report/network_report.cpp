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
    std::snprintf(numbers, sizeof numbers, "%7" PRIu64 " KB %7" PRIu64 " \r\n", bytes >> 10,
                  packets);
    return std::string(label) + numbers;
}

void appendNetwork(std::string& out, const SZtNetwok& net, const SNetIOStat* traffic) {
    out += "-------- [ " + leftAlignString(net.Name, 12) + " ] --------\r\n";
    out += "网卡名称: " + net.PortDeviceName + "\r\n";
    out += "网络编号: " + net.Id + "\r\n";
    for (const std::string& address : net.AssignedAddresses) {
        out += "私有地址: " + address + "\r\n";
    }
    out += "硬件地址: " + net.Mac + "\r\n";
    out += "网络类型: " + net.Type + "\r\n";
    out += "网络状态: " + net.Status + "\r\n";

    if (traffic != nullptr) {
        out += trafficLine("发送数据: ", traffic->BytesSent, traffic->PacketsSent);
        out += trafficLine("接收数据: ", traffic->BytesRecv, traffic->PacketsRecv);
    }
    out += "\r\n";
}
}  // namespace

std::string networkReport(const ReportSnapshot& snapshot) {
    std::string out;
    if (!snapshot.networks)
        return out;
    for (const SZtNetwok& net : *snapshot.networks) {
        // By the adapter's name: two entries of one id (the service may list it twice) each
        // have their own adapter.
        const auto traffic =
            snapshot.traffic.find(platform::adapterNameOfNetwork(net.Id, net.PortDeviceName));
        appendNetwork(out, net, traffic == snapshot.traffic.end() ? nullptr : &traffic->second);
    }
    return out;
}

}  // namespace vorna
