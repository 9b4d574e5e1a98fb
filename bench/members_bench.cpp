// What the members window adds to a refresh cycle: with every members window closed (the
// cycle's one look at an empty set), and with the window of a network of 500 members open (the
// join of its neighbour table with the peers, the rows brought up to date and the window
// repainted). The neighbour table comes from memory here; reading the system's over rtnetlink
// is timed on its own (the machine's own adapters).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <memory>

#include "app/windows/members_window.h"
#include "app/windows/theme.h"
#include "core/members/member_mac.h"
#include "core/members/members_feed.h"
#include "platform/platform.h"

namespace vorna {
namespace {

constexpr const char* networkId = "8056c2e21c000001";
constexpr const char* adapter = "zt8056c2e2";
constexpr int64_t nowMs = 1'797'363'422'000;

std::string node(int index) {
    char text[16];
    std::snprintf(text, sizeof text, "%010x", 0x1000 + index);
    return text;
}

// Each member as the system lists it: an IPv4, an IPv6 link-local and an RFC 4193 entry.
std::vector<Neighbour> neighbours(int members) {
    std::vector<Neighbour> table;
    const uint64_t network = *networkIdValue(networkId);
    for (int i = 0; i < members; ++i) {
        const MacAddress mac = memberMac(*nodeAddressValue(node(i)), network);
        table.push_back(
            {"10.147." + std::to_string(17 + i / 250) + "." + std::to_string(1 + i % 250), mac});
        table.push_back({"fe80::" + std::to_string(i) + ":ff:fe00:1", mac});
        table.push_back({"fd80:56c2:e21c:1:99:93" + node(i).substr(2, 2) + ":" +
                             node(i).substr(4, 4) + ":" + node(i).substr(8),
                         mac});
    }
    return table;
}

// The peers of such a service: the members (two of three direct) and 200 others.
PeerList peers(int members) {
    std::vector<SZtPeer> list;
    for (int i = 0; i < members + 200; ++i) {
        SZtPeer peer;
        peer.Address = i < members ? node(i) : node(100000 + i);
        peer.Latency = 5 + i % 100;
        peer.Version = "1.14.1";
        if (i % 3 != 1) {
            SZtPath path;
            path.Active = path.Preferred = true;
            path.Address = "198.51.100." + std::to_string(1 + i % 250) + "/9993";
            path.LastReceive = nowMs - (i * 37) % 4000;
            peer.Paths.push_back(path);
        }
        list.push_back(std::move(peer));
    }
    return std::make_shared<const std::vector<SZtPeer>>(std::move(list));
}

NetworkList networks() {
    SZtNetwok network;
    network.Id = network.Nwid = networkId;
    network.Name = "lab";
    network.PortDeviceName = adapter;
    network.AssignedAddresses = {"10.147.17.251/16"};
    return std::make_shared<const std::vector<SZtNetwok>>(std::vector<SZtNetwok>{network});
}

StatusSnapshot status() {
    SZtStatus s;
    s.Address = "89e92ceee5";
    return std::make_shared<const SZtStatus>(s);
}

void BM_MembersCycleWhileClosed(benchmark::State& state) {
    MembersFeed feed([](std::string_view) -> Result<std::vector<Neighbour>> { return {}; });
    const NetworkList nets = networks();
    const PeerList list = peers(500);
    const StatusSnapshot self = status();
    for (auto _ : state)
        benchmark::DoNotOptimize(feed.collect(nets, list, self));
}
BENCHMARK(BM_MembersCycleWhileClosed);

void BM_MembersCycleWhileOpen(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    const std::vector<Neighbour> table = neighbours(members);
    MembersFeed feed(
        [&table](std::string_view) -> Result<std::vector<Neighbour>> { return table; });
    MembersWindow window(networkId, feed);
    window.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window.grab());  // the first paint, fonts and all, is not counted
    const NetworkList nets = networks();
    const PeerList list = peers(members);
    const StatusSnapshot self = status();
    const auto now = std::chrono::system_clock::time_point(std::chrono::milliseconds(nowMs));
    // Five minutes of traffic on the adapter, as the sampler keeps it.
    std::vector<RateSample> traffic;
    const auto sampled = TrafficClock::now();
    for (int second = 299; second >= 0; --second) {
        traffic.push_back({sampled - std::chrono::seconds(second),
                           static_cast<uint64_t>(2000 + (second * 7919) % 3000),
                           static_cast<uint64_t>(9000 + (second * 104729) % 8000)});
    }
    int cycle = 0;
    for (auto _ : state) {
        // The ages move on a second a cycle, as they do when no packet comes.
        std::vector<MembersView> views =
            feed.collect(nets, list, self, now + std::chrono::seconds(++cycle));
        views.front().traffic = traffic;
        window.showView(views.front());
        // The repaint of what changed, as the event loop does it after a cycle.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_MembersCycleWhileOpen)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_SystemNeighbourTable(benchmark::State& state) {
    const auto counters = platform::readAdapterCounters();
    const std::string name = counters && !counters->empty() ? counters->back().Name : "lo";
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::neighbours(name));
}
BENCHMARK(BM_SystemNeighbourTable)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorna

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's remarks about window hints are no figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    (void)vorna::myTheme(app);  // the program's own font, as it draws every text
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
