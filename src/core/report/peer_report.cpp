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

void appendAgeColumn(std::string& out, int64_t age) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%8" PRId64 "\t", age);
    out.append(text, static_cast<std::size_t>(length));
}

// Blanks up to width characters, after or before the text ("%-*s" and "%*s" by characters).
void appendPaddedEnd(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    if (const std::size_t count = codePointCount(text); count < width)
        out.append(width - count, ' ');
}
void appendPaddedStart(std::string& out, std::string_view text, std::size_t width) {
    if (const std::size_t count = codePointCount(text); count < width)
        out.append(width - count, ' ');
    out += text;
}

// Appended piece by piece: at thousands of peers the temporaries of each line were most of the
// section's cost.
void appendPeer(std::string& out, const SZtPeer& peer, int64_t now) {
    out += peer.Address;
    out += "  ";
    out += peer.Version;
    out += '\t';
    appendPaddedEnd(out, peer.Role, 7);
    out += '\t';
    char latency[24];
    const int length = std::snprintf(latency, sizeof latency, "%" PRId64 "\t", peer.Latency);
    out.append(latency, static_cast<std::size_t>(length));
    if (peer.Paths.empty()) {
        out += "RELAY  \r\n";
        return;
    }
    const SZtPath& path = peer.Paths.front();
    out += "DIRECT ";
    appendAgeColumn(out, ageMillis(now, path.LastSend));
    appendAgeColumn(out, ageMillis(now, path.LastReceive));
    appendPaddedStart(out, path.Address, 21);
    out += "\r\n";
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
        // A line is about a hundred bytes: one allocation for the section, not a growing one.
        out.reserve(out.size() + peers->size() * 112 + 2);
        for (const SZtPeer& peer : *peers)
            appendPeer(out, peer, nowMillis);
    }
    out += "\r\n";
    return out;
}

}  // namespace vorna
