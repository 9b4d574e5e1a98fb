// The peer section: one line per peer with latency and the age of the last exchange on its
// first path.
#include <cinttypes>
#include <cstdio>

#include "core/report/reports.h"
#include "core/report/utf8_text.h"

namespace vorna {

namespace {
// now - then in milliseconds. Times come from the service's answer, so a wild value wraps
// around like the machine's integers instead of overflowing.
int64_t ageMillis(int64_t now, int64_t then) {
    return static_cast<int64_t>(static_cast<uint64_t>(now) - static_cast<uint64_t>(then));
}

std::string ageColumn(int64_t age) {
    char text[32];
    std::snprintf(text, sizeof text, "%8" PRId64 "\t", age);
    return text;
}

void appendPeer(std::string& out, const SZtPeer& peer, int64_t now) {
    out += peer.Address + "  " + peer.Version + "\t";
    out += padEndToCodePoints(peer.Role, 7) + "\t";
    out += std::to_string(peer.Latency) + "\t";
    if (peer.Paths.empty()) {
        out += "RELAY  \r\n";
        return;
    }
    const SZtPath& path = peer.Paths.front();
    out += "DIRECT ";
    out += ageColumn(ageMillis(now, path.LastSend));
    out += ageColumn(ageMillis(now, path.LastReceive));
    out += padStartToCodePoints(path.Address, 21) + "\r\n";
}
}  // namespace

std::string peerReport(const ReportSnapshot& snapshot) {
    const int64_t nowMillis =
        std::chrono::duration_cast<std::chrono::milliseconds>(snapshot.now.time_since_epoch())
            .count();
    const PeerList& peers = snapshot.peers;

    std::string out = "-------- 节点连接信息 --------\r\n";
    out +=
        " <节点id>   <版本>   <角色>   <延迟> <连接类型> <最近发送> <最近接收>    <地址/端口>\r\n";
    if (peers) {
        for (const SZtPeer& peer : *peers)
            appendPeer(out, peer, nowMillis);
    }
    out += "\r\n";
    return out;
}

}  // namespace vorna
