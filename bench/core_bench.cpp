// What one refresh cycle costs: decoding the service's answers, the three requests against a
// local fake, the report text, and the state query's parsing.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/http/http_client.h"
#include "core/report/reports.h"
#include "core/report/visual_width.h"
#include "core/service/context.h"
#include "core/service/local_api.h"
#include "core/service/records_json.h"
#include "core/service/service_commands.h"
#include "support/fake_service.h"

namespace vorna {
namespace {

std::string networkJson(int index) {
    char id[32];
    // The mask keeps the number within six hex digits, so the id is sixteen characters for
    // whatever index is passed.
    std::snprintf(id, sizeof id, "8056c2e21c%06x", static_cast<unsigned>(index) & 0xFFFFFFu);
    return std::string(R"({"allowDNS":false,"allowDefault":false,"allowGlobal":false,)") +
           R"("allowManaged":true,"assignedAddresses":["10.147.17.)" + std::to_string(index % 250) +
           R"(/24"],"bridge":false,"broadcastEnabled":true,"dhcp":false,)" +
           R"("dns":{"domain":"","servers":[]},"id":")" + id + R"(","mac":"02:04:60:8f:6b:b5",)" +
           R"("mtu":2800,"multicastSubscriptions":[{"adi":0,"mac":"ff:ff:ff:ff:ff:ff"}],)" +
           R"("name":"网络实验室)" + std::to_string(index) + R"(","netconfRevision":3,"nwid":")" +
           id +
           R"(","portDeviceName":"ztmjfmfyq5","portError":0,"routes":[{"flags":0,"metric":0,)" +
           R"("target":"10.147.17.0/24","via":null}],"status":"OK","type":"PRIVATE"})";
}

// Joins count records into one JSON array. A count of 0 gives "[]".
std::string networkListJson(int count) {
    std::string json = "[";
    for (int i = 0; i < count; ++i)
        json += (i ? "," : "") + networkJson(i);
    return json + "]";
}

// Peers differ only in their address, the index as ten hex digits: peer 10 is 000000000a. All
// other fields are constant, so the text grows evenly with count.
std::string peerListJson(int count) {
    std::string json = "[";
    for (int i = 0; i < count; ++i) {
        char address[32];
        std::snprintf(address, sizeof address, "%010x", static_cast<unsigned>(i));
        json += std::string(i ? "," : "") + R"({"address":")" + address +
                R"(","isBonded":false,"latency":12,"paths":[{"active":true,)" +
                R"("address":"203.0.113.7/9993","expired":false,"lastReceive":1797363422000,)" +
                R"("lastSend":1797363421000,"preferred":true,"trustedPathId":0}],"role":"LEAF",)" +
                R"("version":"1.14.1","versionMajor":1,"versionMinor":14,"versionRev":1})";
    }
    return json + "]";
}

// An answer as the local client hands it over: the text with blank spare bytes after it, so
// it is decoded where it lies, as in the program.
http::Response asReceived(std::string json) {
    http::Response answer{200, std::move(json)};
    const size_t size = answer.body.size();
    // Growing first obtains the storage and fills it with blanks. Shrinking then restores the
    // length of the text while the storage stays behind it, which is why the size is taken before
    // either step.
    answer.body.resize(size + http::answerSpareBytes, ' ');
    answer.body.resize(size);
    return answer;
}

void BM_DecodeNetworkList(benchmark::State& state) {
    // Built before the loop, so the time measured is the decoding alone. The same answer is
    // decoded in each iteration.
    const http::Response answer = asReceived(networkListJson(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeNetworkList(answer.body, http::spareBytes(answer)));
    // Turns the timing into bytes per second. The body's size covers the JSON text without the
    // spare bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.body.size()));
}
BENCHMARK(BM_DecodeNetworkList)->Arg(1)->Arg(10)->Arg(100);

void BM_DecodePeerList(benchmark::State& state) {
    const http::Response answer = asReceived(peerListJson(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(decodePeerList(answer.body, http::spareBytes(answer)));
}
BENCHMARK(BM_DecodePeerList)->Arg(4)->Arg(100);

void BM_EncodeNetwork(benchmark::State& state) {
    // The dereference relies on this sample decoding, so a change to networkJson must keep it
    // acceptable to decodeNetwork.
    const SZtNetwok network = *decodeNetwork(networkJson(7));
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeNetwork(network));
}
BENCHMARK(BM_EncodeNetwork);

void BM_ReportSections(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // The report functions take no arguments and work from the shared ztCtrlInfo, so it is filled
    // once here, outside the timing.
    ztCtrlInfo.setNetworks(*decodeNetworkList(networkListJson(count)));
    ztCtrlInfo.setPeers(*decodePeerList(peerListJson(count)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(networkGetInfo() + PeersGetInfo() + statusGetInfo());
    }
    // ztCtrlInfo outlives this function. The reset keeps these records from reaching the
    // benchmarks that run after it in the same process.
    ztCtrlInfo.reset();
}
BENCHMARK(BM_ReportSections)->Arg(4)->Arg(100);

// What a cycle spends on the peers' answer: decoding it into the records and writing the
// report, against a plain DOM parse of the same text.
void BM_DecodeAndReportPeers(benchmark::State& state) {
    const http::Response answer = asReceived(peerListJson(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // Decoded anew in each iteration because the records are moved into ztCtrlInfo below,
        // leaving nothing to use again.
        auto peers = decodePeerList(answer.body, http::spareBytes(answer));
        if (!peers) {
            // SkipWithError marks the run as failed but does not leave the loop, hence the break.
            // The reset after the loop still runs.
            state.SkipWithError("decode failed");
            break;
        }
        ztCtrlInfo.setPeers(std::move(*peers));
        benchmark::DoNotOptimize(PeersGetInfo());
    }
    ztCtrlInfo.reset();
}
// The size of 10000 is also the one BM_DomParsePeers uses, which makes those two figures
// comparable.
BENCHMARK(BM_DecodeAndReportPeers)->Arg(200)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DomParsePeers(benchmark::State& state) {
    // A plain string is enough here, as nlohmann's parser needs no spare bytes behind the text.
    const std::string json = peerListJson(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(json));
}
BENCHMARK(BM_DomParsePeers)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_VisualLen(benchmark::State& state) {
    // Mixes ASCII with Chinese, Japanese and Korean characters and both ASCII and full-width
    // punctuation, so that characters of one and of two columns are measured together.
    const std::string text = "网络实验室 lab-01 ゲーム 한국어 mixed/ascii ,，。";
    for (auto _ : state)
        benchmark::DoNotOptimize(visualLen(text));
}
BENCHMARK(BM_VisualLen);

void BM_ParseStateQuery(benchmark::State& state) {
    // Laid out like the answer of the Windows service query: CRLF line ends, padded names before
    // the colon, and a flags line that has no colon of its own.
    const std::string output =
        "\r\nSERVICE_NAME: ZeroTierOneService \r\n        TYPE               : 10  "
        "WIN32_OWN_PROCESS"
        "  \r\n        STATE              : 4  RUNNING \r\n                                "
        "(STOPPABLE,"
        " NOT_PAUSABLE, ACCEPTS_SHUTDOWN)\r\n        WIN32_EXIT_CODE    : 0  (0x0)\r\n";
    // Parsing and the lookup of STATE are timed together, with the text parsed afresh in each
    // iteration.
    for (auto _ : state)
        benchmark::DoNotOptimize(getStateFromJSON(parseToJSON(output), "STATE"));
}
BENCHMARK(BM_ParseStateQuery);

// The three requests of a refresh against an in-process fake: a fresh connection each.
void BM_RefreshRequests(benchmark::State& state) {
    test::FakeService fake;
    // Only the network list grows with the argument. The peer list stays at four, so a difference
    // between the two sizes comes from the networks' answer.
    fake.answer("GET", "/network", 200, networkListJson(static_cast<int>(state.range(0))));
    fake.answer("GET", "/status", 200, R"({"address":"0460938977","online":true})");
    fake.answer("GET", "/peer", 200, peerListJson(4));
    // ztCtrl is given only the kind of request, so the shared ztCtrlInfo has to point at the fake
    // before the loop starts.
    test::pointAt(ztCtrlInfo, fake);
    for (auto _ : state) {
        // The requests run one after the other, and the first failure ends both the round and the
        // benchmark.
        if (!ztCtrl(ReqNetworks) || !ztCtrl(ReqStatus) || !ztCtrl(ReqPeers)) {
            state.SkipWithError("request failed");
            break;
        }
        // Done in each round so that requests noted by the fake do not pile up over the
        // iterations. Its cost is part of the measured time.
        fake.clearRequests();
    }
    // Runs while the fake still exists, so ztCtrlInfo does not carry this setup past the fake's
    // lifetime.
    ztCtrlInfo.reset();
}
BENCHMARK(BM_RefreshRequests)->Arg(2)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorna

// Supplies main, which has to stand outside the namespaces. The BENCHMARK lines have registered
// their functions during static initialisation by the time it runs.
BENCHMARK_MAIN();
