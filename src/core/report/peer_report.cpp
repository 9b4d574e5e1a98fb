// The peer section: one line per peer with latency and the age of the last exchange on its
// first path.
#include <charconv>
#include <iterator>

#include "core/report/reports.h"
#include "core/report/utf8_text.h"

namespace vorna {

namespace {
// now - then in milliseconds. Times come from the service's answer, so a wild value wraps
// around like the machine's integers instead of overflowing.
int64_t ageMillis(int64_t now, int64_t then) {
    return static_cast<int64_t>(static_cast<uint64_t>(now) - static_cast<uint64_t>(then));
}

// printf's "%8lld\t": the age right-aligned in eight columns, then a tab.
void appendAgeColumn(std::string& out, int64_t age) {
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), age);
    const auto length = static_cast<size_t>(written.ptr - digits);
    if (length < 8)
        out.append(8 - length, ' ');
    out.append(digits, length);
    out += '\t';
}

void appendNumber(std::string& out, int64_t value) {
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, static_cast<size_t>(written.ptr - digits));
}

void appendPeer(std::string& out, const SZtPeer& peer, int64_t now) {
    out += peer.Address;
    out += "  ";
    out += peer.Version;
    out += '\t';
    appendPaddedEnd(out, peer.Role, 7);
    out += '\t';
    appendNumber(out, peer.Latency);
    out += '\t';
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

void appendPeerReport(std::string& out, const ReportSnapshot& snapshot) {
    const int64_t nowMillis =
        std::chrono::duration_cast<std::chrono::milliseconds>(snapshot.now.time_since_epoch())
            .count();
    const PeerList& peers = snapshot.peers;

    // About eighty bytes a line: one allocation for the whole section in most cases.
    out.reserve(out.size() + 256 + (peers ? peers->size() * 96 : 0));
    const ReportLabels& labels = reportLabels(snapshot.language);
    out += labels.peersTitle;
    out += "\r\n";
    out += labels.peersHeader;
    out += "\r\n";
    if (peers) {
        for (const SZtPeer& peer : *peers)
            appendPeer(out, peer, nowMillis);
    }
    out += "\r\n";
}

std::string peerReport(const ReportSnapshot& snapshot) {
    std::string out;
    appendPeerReport(out, snapshot);
    return out;
}

}  // namespace vorna
