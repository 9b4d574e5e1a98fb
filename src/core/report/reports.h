#pragma once
// The three sections of the diagnostic report. Each is a pure function of one snapshot of the
// service's answers and the adapter traffic; the GetInfo forms take that snapshot from the
// context and the sampler at the moment of the call. Lines end with CR LF.
#include <chrono>
#include <map>
#include <string>

#include "base/net_io_stat.h"
#include "core/service/context.h"

namespace vorna {

// The language of the report's labels. The Chinese report is the program's own; the English
// one has the same layout, each label as wide as its Chinese one.
enum class ReportLanguage { Chinese, English };

// The labels of the report in one language, each with its trailing ": " where it has one.
struct ReportLabels {
    const char* adapter;
    const char* networkId;
    const char* address;
    const char* mac;
    const char* type;
    const char* status;
    const char* sent;
    const char* received;
    const char* peersTitle;  // the peer section's title line, without its line end
    const char* peersHeader;
    const char* localTitle;
    const char* nodeId;
    const char* primaryPort;
    const char* alternatePort;
    const char* online;
};
const ReportLabels& reportLabels(ReportLanguage language);

struct ReportSnapshot {
    NetworkList networks;
    PeerList peers;
    StatusSnapshot status;
    // The latest traffic of each network's adapter, by adapter name
    // (platform::adapterNameOfNetwork); a network whose adapter has not been sampled yet has
    // none.
    std::map<std::string, SNetIOStat> traffic;
    std::chrono::system_clock::time_point now;
    ReportLanguage language = ReportLanguage::Chinese;
};

// The context's networks, peers and status, the traffic of the networks' adapters, and now.
ReportSnapshot takeReportSnapshot(
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

std::string networkReport(const ReportSnapshot& snapshot);
std::string peerReport(const ReportSnapshot& snapshot);
// peerReport appended to out, which the report of thousands of peers then needs no copy of.
void appendPeerReport(std::string& out, const ReportSnapshot& snapshot);
std::string statusReport(const ReportSnapshot& snapshot);
// The three sections in this order: the text of the info window.
std::string diagnosticReport(const ReportSnapshot& snapshot);

std::string networkGetInfo();
std::string PeersGetInfo(
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
std::string statusGetInfo();

}  // namespace vorna
