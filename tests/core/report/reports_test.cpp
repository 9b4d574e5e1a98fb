/*
 * Compares the diagnostic report, built from networks, peers and local status, with exact expected
 * text. Most tests fill the process-wide ztCtrlInfo, push adapter counters through the real
 * sampler with storeTrafficSample, and then read the sections back. Others take or build a
 * ReportSnapshot and pass it to the report functions directly. The peer section is given a fixed
 * clock reading, so ages can be written out as numbers. Spacing, tabs and line ends are part of
 * what is checked, so a change to the layout has to be made in the expected strings too.
 */
#include "core/report/reports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "core/report/visual_width.h"
#include "core/service/context.h"
#include "core/traffic/net_io_stats.h"
#include "platform/platform.h"

namespace vorna {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

// The report's clock reading: 1700000000123 ms after the epoch, plus a fraction of a
// millisecond that must be cut off.
const system_clock::time_point reportTime =
    system_clock::time_point(milliseconds(1700000000123)) + std::chrono::microseconds(999);
// The same instant as reportTime in whole milliseconds. Path times are written as offsets from it,
// so a path sent at reportMillis - 1500 must show the age 1500; rounding the fraction up would
// show 1501.
constexpr int64_t reportMillis = 1700000000123;

// Replaces the traffic map with the records of one sample: the sampler runs on this thread,
// stores the sample, and ends at its second query.
void storeTrafficSample(std::vector<SNetIOStat> sample) {
    // Captured by reference, which is sound because the sampler runs within the call below and is
    // finished before this variable goes away.
    bool served = false;
    std::ostringstream console;
    startNetUtil(
        std::stop_token(),
        [&]() -> Result<std::vector<SNetIOStat>> {
            if (served) {
                return fail("sample served");
            }
            served = true;
            return sample;
        },
        console, std::chrono::nanoseconds(0));
}

std::string lowercase(std::string text) {
    for (char& c : text) {
        // tolower is undefined for negative values other than EOF, and char may be signed, so the
        // byte passes through unsigned char first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

SZtNetwok network(std::string name, std::string id, std::string port,
                  NullableList<std::string> addresses, std::string status) {
    SZtNetwok net;
    net.Name = std::move(name);
    net.Id = std::move(id);
    // Copied from the member, because the parameter id has already been moved from.
    net.Nwid = net.Id;
    net.PortDeviceName = std::move(port);
    net.AssignedAddresses = std::move(addresses);
    net.Mac = "5e:9a:12:34:56:78";
    net.Type = "PRIVATE";
    net.Status = std::move(status);
    return net;
}

SZtPath path(std::string address, int64_t lastSend, int64_t lastReceive) {
    SZtPath p;
    p.Address = std::move(address);
    p.LastSend = lastSend;
    p.LastReceive = lastReceive;
    // The path counts as live, so a peer holding it is reported as DIRECT and not as RELAY.
    p.Active = true;
    return p;
}

SZtPeer peer(std::string address, std::string version, std::string role, int64_t latency,
             NullableList<SZtPath> paths) {
    SZtPeer p;
    p.Address = std::move(address);
    p.Version = std::move(version);
    p.Role = std::move(role);
    p.Latency = latency;
    p.Paths = std::move(paths);
    return p;
}

// ztCtrlInfo is shared by the whole process, so it is emptied on both sides of each test: nothing
// left by an earlier test gets into a report, and nothing set here reaches a later one.
class ReportTest : public testing::Test {
  protected:
    void SetUp() override { ztCtrlInfo.reset(); }
    void TearDown() override { ztCtrlInfo.reset(); }

    static std::string fullReport() {
        // The order of the sections is part of the contract: networks, peers, then the local node.
        // diagnosticReport must give the same order, which the test over a bare snapshot checks.
        return networkGetInfo() + PeersGetInfo(reportTime) + statusGetInfo();
    }
};

TEST_F(ReportTest, FullReportOfAFixtureContext) {
    SZtNetwok office = network("办公网", "8056c2e21c000001", "ztmjfmfyq5",
                               {"10.147.17.5/24", "fd80:56c2:e21c::1/88"}, "OK");
    // A name longer than the padded field, a network without addresses, and no counters for its
    // adapter: the block must then have no address line and no traffic lines.
    SZtNetwok lab = network("home-lab-network", "a09acf0233c1d2e3", "zt3jnkd5bc", {},
                            "REQUESTING_CONFIGURATION");
    SZtNetwok upper = network("Lab", "8056C2E21C000002", "ztCASE", {}, "OK");
    ztCtrlInfo.setNetworks({office, lab, upper});

    SNetIOStat officeAdapter;
    officeAdapter.Name = platform::adapterNameOfNetwork(office.Id, office.PortDeviceName);
    // Bytes are divided by 1024 and rounded down, so 1023 shows as 0 KB. The received amount
    // below, 5 * 2^30 + 100, gives 5242880 KB and drops the odd 100 bytes.
    officeAdapter.BytesSent = 1023;
    officeAdapter.PacketsSent = 3;
    officeAdapter.BytesRecv = (5ULL << 30) + 100;  // beyond 32 bits
    officeAdapter.PacketsRecv = 12345678;          // wider than the field
    SNetIOStat otherCase;                          // the third network's name, other case
    // Adapter names are matched with their case: this record differs from the third network's
    // adapter in case alone, and the expected block for Lab has no traffic lines.
    otherCase.Name =
        platform::adapterNameOfNetwork(lowercase(upper.Id), lowercase(upper.PortDeviceName));
    otherCase.BytesSent = 4096;
    SNetIOStat ethernet;
    ethernet.Name = "eth0";
    ethernet.BytesSent = 1 << 20;
    // eth0 matches no network, so its counters must not appear anywhere in the report.
    storeTrafficSample({ethernet, officeAdapter, otherCase});

    // A peer without paths is a RELAY row that ends after the type. Of the two paths of
    // a1b2c3d4e5, the one with real times is shown and the one with zero times is not. A send time
    // 250 ms ahead of the clock gives -250, not 0, and a receive time of 0 gives the whole clock
    // reading as its age.
    ztCtrlInfo.setPeers({
        peer("62f865ae71", "-1.-1.-1", "PLANET", -1, {}),
        peer("a1b2c3d4e5", "1.14.1", "LEAF", 23,
             {path("203.0.113.7/9993", reportMillis - 1500, reportMillis - 20),
              path("198.51.100.1/9993", 0, 0)}),
        peer("ffeeddccbb", "1.12.2", "MOON", 150,
             {path("2001:db8:85a3::8a2e:370:7334/9993", reportMillis + 250, 0)}),
        peer("0123456789", "1.14.0", "根服务器", 0,
             {path("192.0.2.1/9993", reportMillis, reportMillis - 99999999)}),
    });

    SZtStatus status;
    status.Address = "89e92ceee5";
    status.Online = true;
    status.Config.Settings.PrimaryPort = 9993;
    // Set to a value of its own so that it would be noticed in the report: the alternate port line
    // must show 51234, not this.
    status.Config.Settings.SecondaryPort = 41234;
    status.Config.Settings.TertiaryPort = 51234;
    ztCtrlInfo.setStatus(status);

    // The network name is padded to 12 display columns, so 办公网, six columns wide, gets six spaces,
    // while the 16 columns of home-lab-network are printed whole. The peer role is padded to 7
    // characters instead, so LEAF and 根服务器 both get three spaces. Ages are right-aligned to 8 and
    // path addresses to 21. Values too long for their field push the rest of the line along and
    // are not cut.
    const std::string expected =
        "-------- [ 办公网       ] --------\r\n"
        "网卡名称: ztmjfmfyq5\r\n"
        "网络编号: 8056c2e21c000001\r\n"
        "私有地址: 10.147.17.5/24\r\n"
        "私有地址: fd80:56c2:e21c::1/88\r\n"
        "硬件地址: 5e:9a:12:34:56:78\r\n"
        "网络类型: PRIVATE\r\n"
        "网络状态: OK\r\n"
        "发送数据:       0 KB       3 \r\n"
        "接收数据: 5242880 KB 12345678 \r\n"
        "\r\n"
        "-------- [ home-lab-network ] --------\r\n"
        "网卡名称: zt3jnkd5bc\r\n"
        "网络编号: a09acf0233c1d2e3\r\n"
        "硬件地址: 5e:9a:12:34:56:78\r\n"
        "网络类型: PRIVATE\r\n"
        "网络状态: REQUESTING_CONFIGURATION\r\n"
        "\r\n"
        "-------- [ Lab          ] --------\r\n"
        "网卡名称: ztCASE\r\n"
        "网络编号: 8056C2E21C000002\r\n"
        "硬件地址: 5e:9a:12:34:56:78\r\n"
        "网络类型: PRIVATE\r\n"
        "网络状态: OK\r\n"
        "\r\n"
        "-------- 节点连接信息 --------\r\n"
        " <节点id>   <版本>   <角色>   <延迟> <连接类型> <最近发送> <最近接收>    <地址/端口>\r\n"
        "62f865ae71  -1.-1.-1\tPLANET \t-1\tRELAY  \r\n"
        "a1b2c3d4e5  1.14.1\tLEAF   \t23\tDIRECT     1500\t      20\t     203.0.113.7/9993\r\n"
        "ffeeddccbb  1.12.2\tMOON   \t150\tDIRECT     -250\t1700000000123\t"
        "2001:db8:85a3::8a2e:370:7334/9993\r\n"
        "0123456789  1.14.0\t根服务器   \t0\tDIRECT        0\t99999999\t       192.0.2.1/9993\r\n"
        "\r\n"
        "-------- 本地信息 --------\r\n"
        "本地编号: 89e92ceee5\r\n"
        "默认端口: 9993\r\n"
        "备用端口: 51234\r\n"
        "在线状态: Yes\r\n"
        "\r\n";
    EXPECT_EQ(fullReport(), expected);
}

// The English report is the Chinese one with every label in English: line for line the same,
// and every label, and every column heading of the peer table, as wide as the Chinese one.
TEST_F(ReportTest, TheEnglishReportHasTheChineseLayout) {
    ztCtrlInfo.setNetworks(
        {network("办公网", "8056c2e21c000001", "ztmjfmfyq5", {"10.147.17.5/24"}, "ACCESS_DENIED")});
    SNetIOStat adapter;
    adapter.Name = platform::adapterNameOfNetwork("8056c2e21c000001", "ztmjfmfyq5");
    adapter.BytesSent = 4096;
    storeTrafficSample({adapter});
    ztCtrlInfo.setPeers({peer("a1b2c3d4e5", "1.14.1", "LEAF", 23,
                              {path("203.0.113.7/9993", reportMillis - 1500, reportMillis - 20)})});
    SZtStatus status;
    status.Address = "89e92ceee5";
    status.Online = true;
    ztCtrlInfo.setStatus(status);

    // One snapshot serves both languages, so the two texts can differ in nothing but the labels;
    // only the language field is changed between the two calls.
    ReportSnapshot snapshot = takeReportSnapshot(reportTime);
    const std::string chinese = diagnosticReport(snapshot);
    snapshot.language = ReportLanguage::English;
    const std::string english = diagnosticReport(snapshot);
    EXPECT_EQ(
        english,
        "-------- [ 办公网       ] --------\r\n"
        "Adapter : ztmjfmfyq5\r\n"
        "Network : 8056c2e21c000001\r\n"
        "Address : 10.147.17.5/24\r\n"
        "MAC     : 5e:9a:12:34:56:78\r\n"
        "Type    : PRIVATE\r\n"
        "Status  : ACCESS_DENIED\r\n"
        "Sent    :       4 KB       0 \r\n"
        "Received:       0 KB       0 \r\n"
        "\r\n"
        "-------- Peer connections --------\r\n"
        " <node id>  <ver>    <role>   <ms>   <path>     <last tx>  <last rx>     "
        "<address/port>\r\n"
        "a1b2c3d4e5  1.14.1\tLEAF   \t23\tDIRECT     1500\t      20\t     203.0.113.7/9993\r\n"
        "\r\n"
        "-------- Local node --------\r\n"
        "Node ID : 89e92ceee5\r\n"
        "Port    : 0\r\n"
        "Alt port: 0\r\n"
        "Online  : Yes\r\n"
        "\r\n");

    // The pairs below must cover every label that appears in this report: one left out would stay
    // Chinese in the translated text and fail the comparison.
    const ReportLabels& zh = reportLabels(ReportLanguage::Chinese);
    const ReportLabels& en = reportLabels(ReportLanguage::English);
    const std::pair<const char*, const char*> labels[] = {
        {zh.adapter, en.adapter},
        {zh.networkId, en.networkId},
        {zh.address, en.address},
        {zh.mac, en.mac},
        {zh.type, en.type},
        {zh.status, en.status},
        {zh.sent, en.sent},
        {zh.received, en.received},
        {zh.peersTitle, en.peersTitle},
        {zh.peersHeader, en.peersHeader},
        {zh.localTitle, en.localTitle},
        {zh.nodeId, en.nodeId},
        {zh.primaryPort, en.primaryPort},
        {zh.alternatePort, en.alternatePort},
        {zh.online, en.online},
    };
    // Turns the Chinese report into the English one by swapping labels alone. Equality with the
    // real English report then shows that the data, the padding and the line order are the same in
    // both.
    std::string translated = chinese;
    for (const auto& [from, to] : labels) {
        // The search goes on behind the text just put in, so a replacement is not itself searched
        // for the label.
        for (size_t at = translated.find(from); at != std::string::npos;
             at = translated.find(from, at + std::strlen(to))) {
            translated.replace(at, std::strlen(from), to);
        }
        // Line labels end in a colon and a space and stand before a value, so their widths must
        // agree in display columns. Section titles have nothing to line up and are not held to
        // this.
        if (std::string_view(from).ends_with(": ")) {
            EXPECT_EQ(visualLen(from), visualLen(to)) << to;
        }
    }
    EXPECT_EQ(translated, english);
    // The peer table's headings start in the same columns.
    const auto headingColumns = [](std::string_view header) {
        // Display columns, not byte offsets, since the Chinese headings take three bytes but two
        // columns a character. The second heading starts at column 12 in both: 1 + 8 + 3 in
        // Chinese, 1 + 9 + 2 in English. Looking for the byte '<' cannot hit the middle of a
        // character, because UTF-8 continuation bytes are 0x80 or above.
        std::vector<int64_t> columns;
        for (size_t i = 0; i < header.size(); ++i) {
            if (header[i] == '<')
                columns.push_back(visualLen(header.substr(0, i)));
        }
        return columns;
    };
    EXPECT_EQ(headingColumns(zh.peersHeader), headingColumns(en.peersHeader));
}

TEST_F(ReportTest, EmptyContextGivesPeerTitleHeaderAndZeroStatus) {
    // Without networks the first section is empty text, with no title. The peer and local sections
    // print their titles even when there is nothing to list.
    EXPECT_EQ(fullReport(),
              "-------- 节点连接信息 --------\r\n"
              " <节点id>   <版本>   <角色>   <延迟> <连接类型> <最近发送> <最近接收>    "
              "<地址/端口>\r\n"
              "\r\n"
              "-------- 本地信息 --------\r\n"
              "本地编号: \r\n"
              "默认端口: 0\r\n"
              "备用端口: 0\r\n"
              "在线状态: No\r\n"
              "\r\n");
}

TEST_F(ReportTest, AlternatePortIsTheTertiaryOne) {
    SZtStatus status;
    status.Address = "89e92ceee5";
    // A negative port is printed as it is. The secondary port is set and the tertiary is not, so
    // the alternate line must read 0.
    status.Config.Settings.PrimaryPort = -1;
    status.Config.Settings.SecondaryPort = 41234;
    ztCtrlInfo.setStatus(status);
    EXPECT_EQ(statusGetInfo(),
              "-------- 本地信息 --------\r\n"
              "本地编号: 89e92ceee5\r\n"
              "默认端口: -1\r\n"
              "备用端口: 0\r\n"
              "在线状态: No\r\n"
              "\r\n");
}

// No record for an adapter means no traffic lines at all, which differs from a record with zero
// counters: that prints 0 KB and 0.
TEST_F(ReportTest, NoTrafficLinesBeforeTheFirstSample) {
    const SZtNetwok net = network("ab", "8056c2e21c000001", "ztmjfmfyq5", {}, "OK");
    ztCtrlInfo.setNetworks({net});
    std::ostringstream console;
    // A sampler that starts and fails at once leaves a new, empty map behind.
    startNetUtil(
        std::stop_token(), []() -> Result<std::vector<SNetIOStat>> { return fail("no adapters"); },
        console, std::chrono::nanoseconds(0));

    EXPECT_EQ(networkGetInfo(),
              "-------- [ ab           ] --------\r\n"
              "网卡名称: ztmjfmfyq5\r\n"
              "网络编号: 8056c2e21c000001\r\n"
              "硬件地址: 5e:9a:12:34:56:78\r\n"
              "网络类型: PRIVATE\r\n"
              "网络状态: OK\r\n"
              "\r\n");
}

TEST_F(ReportTest, PeerAgesUseOneClockReadingAndWrapInsteadOfOverflowing) {
    // INT64_MIN has no positive counterpart, so the first age wraps back to INT64_MIN itself,
    // while 0 - INT64_MAX still fits. Both are wider than their 8 columns and must be printed in
    // full.
    ztCtrlInfo.setPeers(
        {peer("aaaaaaaaaa", "1.0.0", "LEAF", 1, {path("x", INT64_MIN, INT64_MAX)})});
    const std::string section = PeersGetInfo(system_clock::time_point(milliseconds(0)));
    // 0 - INT64_MIN and 0 - INT64_MAX, as the machine's two's-complement integers give them.
    EXPECT_NE(section.find("DIRECT -9223372036854775808\t-9223372036854775807\t"),
              std::string::npos)
        << section;
}

// The sections over a snapshot given whole: traffic from the snapshot alone (no sampler), an
// empty snapshot as an empty context.
TEST(ReportSections, AreMadeFromTheSnapshotAlone) {
    // This test does not use the fixture, so it empties the context itself; the last comparison
    // reads that context.
    ztCtrlInfo.reset();
    const SZtNetwok office = network("office", "8056c2e21c000001", "ztoffice", {}, "OK");
    const SZtNetwok lab = network("lab", "8056c2e21c000002", "ztlab", {}, "OK");
    ReportSnapshot snapshot;
    // The snapshot holds its networks through a shared pointer to a const vector, so the list is
    // filled before it is handed over.
    snapshot.networks =
        std::make_shared<const std::vector<SZtNetwok>>(std::vector<SZtNetwok>{office, lab});
    SNetIOStat traffic;
    traffic.BytesSent = 2048;
    traffic.PacketsSent = 2;
    traffic.BytesRecv = 4096;
    traffic.PacketsRecv = 4;
    // The key is the adapter name the platform derives for the network, the same name under which
    // the sampler's records are found.
    snapshot.traffic[platform::adapterNameOfNetwork(office.Id, office.PortDeviceName)] = traffic;
    snapshot.now = reportTime;

    const std::string text = networkReport(snapshot);
    const std::string officeTraffic =
        "发送数据:       2 KB       2 \r\n"
        "接收数据:       4 KB       4 \r\n";
    // The search text runs from the status line of office to the title of lab, so it fixes the
    // place as well as the figures: traffic comes last in its own block, before the blank line.
    EXPECT_NE(text.find("网络状态: OK\r\n" + officeTraffic + "\r\n-------- [ lab"),
              std::string::npos)
        << text;
    // Searching from the title of lab onwards shows that office's counters are not repeated for a
    // network without a record.
    EXPECT_EQ(text.find(officeTraffic, text.find("[ lab")), std::string::npos) << text;

    // What the context-reading forms give for an empty context.
    EXPECT_EQ(diagnosticReport(ReportSnapshot{}),
              networkGetInfo() + PeersGetInfo(reportTime) + statusGetInfo());
}

// The service may list one id twice (a network joined again while its old adapter is still
// going): each entry shows the traffic of its own adapter.
TEST_F(ReportTest, EntriesOfOneIdShowTheTrafficOfTheirOwnAdapters) {
    const SZtNetwok first = network("first", "8056c2e21c000001", "ztfirst", {}, "OK");
    const SZtNetwok again = network("again", "8056c2e21c000001", "ztagain", {}, "OK");
    SNetIOStat firstAdapter;
    firstAdapter.Name = platform::adapterNameOfNetwork(first.Id, first.PortDeviceName);
    firstAdapter.BytesSent = 1 << 10;
    SNetIOStat againAdapter;
    againAdapter.Name = platform::adapterNameOfNetwork(again.Id, again.PortDeviceName);
    againAdapter.BytesSent = 7 << 10;
    // Where the name does not depend on the port, the two records would share one key and could
    // not be told apart.
    if (firstAdapter.Name == againAdapter.Name)
        GTEST_SKIP() << "adapters are named after the network id alone here";
    ztCtrlInfo.setNetworks({first, again});
    storeTrafficSample({firstAdapter, againAdapter});

    const std::string text = networkGetInfo();
    // Splits the text at the second title, so that 1 KB has to stand in the first block and 7 KB
    // in the second; a search of the whole text would also accept them swapped.
    const size_t secondBlock = text.find("[ again");
    ASSERT_NE(secondBlock, std::string::npos) << text;
    EXPECT_NE(text.substr(0, secondBlock).find("发送数据:       1 KB"), std::string::npos) << text;
    EXPECT_NE(text.substr(secondBlock).find("发送数据:       7 KB"), std::string::npos) << text;
}

// A section is built from one snapshot: lists replaced meanwhile neither change nor cut it.
TEST_F(ReportTest, SectionsComeFromOneSnapshotWhileListsAreReplaced) {
    // The two lists differ in length, ids and addresses, so a section mixed from both would match
    // neither reference text.
    std::vector<SZtNetwok> few{network("a", "1111111111111111", "zta", {}, "OK")};
    std::vector<SZtNetwok> many;
    for (int i = 0; i < 20; ++i) {
        many.push_back(
            network("n" + std::to_string(i), "2222222222222222", "ztb", {"10.0.0.1/8"}, "OK"));
    }
    ztCtrlInfo.setNetworks(few);
    // The reference texts are made before the writer starts, while nothing else changes the
    // context.
    const std::string fewText = networkGetInfo();
    ztCtrlInfo.setNetworks(many);
    const std::string manyText = networkGetInfo();

    // Declared before the writer, so it is still alive when the jthread's destructor joins the
    // thread that reads it.
    std::atomic<bool> done{false};
    std::jthread writer([&] {
        while (!done) {
            ztCtrlInfo.setNetworks(few);
            ztCtrlInfo.setNetworks(many);
        }
    });
    // Each reading races with the replacements. It may see either list, but it must hold on to the
    // one it started with until the text is complete.
    for (int i = 0; i < 2000; ++i) {
        const std::string text = networkGetInfo();
        ASSERT_TRUE(text == fewText || text == manyText) << text;
    }
    // The writer's loop ends on this flag alone, and the jthread's destructor waits for that loop.
    done = true;
}

}  // namespace
}  // namespace vorna
