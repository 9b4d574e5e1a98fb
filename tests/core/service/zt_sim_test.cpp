// The zt-sim simulator, started as a process and used through the program's own requests.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/http/http_client.h"
#include "core/maintenance/planet_format.h"
#include "core/members/member_mac.h"
#include "core/members/neighbour_source.h"
#include "core/members/network_members.h"
#include "core/service/context.h"
#include "core/service/local_api.h"
#include "core/service/records_json.h"
#include "platform/platform.h"
#include "support/eventually.h"
#include "support/local_server.h"
#include "support/temp_dir.h"

// Starts the zt-sim program as a child process and drives it with the program's own ztCtrl
// requests and with plain HTTP. SimProcess gives it a home folder, waits for the port file and
// then reads port and token from that folder. pointContext aims the shared ztCtrlInfo at it, and
// each request refills the snapshots that findNetwork and the tests read, so a change on the
// simulator shows only after another ReqNetworks. The fixture resets the context at the end, and a
// simulator still running is killed by its destructor.
extern char** environ;

namespace vorna {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::eventually;
using test::readFile;

// Sixteen hex digits, the full length of a network id. The tests use it as a network the simulator
// does not know until it is joined.
constexpr const char* joinId = "8056c2e21c000001";

// One zt-sim process with a temporary home directory, or with a given one.
class SimProcess {
  public:
    explicit SimProcess(std::vector<std::string> extra = {}, fs::path home = {})
        : home_(home.empty() ? dir_.path() : std::move(home)) {
        std::vector<std::string> arguments{"zt-sim", "--home", home_.string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        // posix_spawn takes plain pointers, so argv points into the strings of arguments; that
        // vector must not change or go away before the spawn.
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        // The null pointer marks the end of the list for posix_spawn.
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string output = (home_ / "sim.out").string();
        // Descriptor 1 is the child's standard output; it goes to a file in the home folder and
        // not into the test's own output.
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT, 0644);
        const int spawned =
            posix_spawn(&pid_, VORNA_ZT_SIM, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns the error number itself, so anything but 0 is a failure. ready_
        // stays false then, and the tests stop at their first assertion.
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << VORNA_ZT_SIM;
            pid_ = -1;
            return;
        }
        // The wait is only for the file to exist. In a home used before, an old port file would
        // end it at once, so a restart has to remove that file first.
        ready_ = eventually([this] { return fs::exists(home_ / "zerotier-one.port"); });
        EXPECT_TRUE(ready_) << "zt-sim did not write its port file";
    }
    // pid_ is -1 after a failed start or an earlier stop. The check is needed because kill with -1
    // signals every process it is permitted to reach.
    ~SimProcess() {
        if (pid_ > 0)
            stop(SIGKILL);
    }

    // Sends the signal and returns the wait status.
    int stop(int signal) {
        ::kill(pid_, signal);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Tells the destructor that the process has been waited for; its number may by now belong
        // to another one.
        pid_ = -1;
        return status;
    }

    // To be asserted before the other methods are used, as the port and the token are read from
    // files the simulator writes.
    bool ready() const { return ready_; }
    const fs::path& home() const { return home_; }
    // The port file holds bare digits without a line end, so its content can be appended as it is.
    std::string baseURL() const {
        return "http://127.0.0.1:" + readFile(home_ / "zerotier-one.port");
    }
    std::string token() const { return readFile(home_ / "authtoken.secret"); }

    // Aims the service context at this simulator, as the start-up loading would.
    void pointContext() const {
        // Goes first, because a reset puts the fallback token back and would undo setToken.
        ztCtrlInfo.reset();
        ztCtrlInfo.BaseURL = baseURL();
        ztCtrlInfo.setToken(token());
    }

    // Adds no token of its own, so a test can leave it out, spoil it or send it as a header. When
    // no answer comes, the test is marked failed and an empty response is returned, which lets the
    // following checks run.
    http::Response get(const std::string& pathAndQuery,
                       std::vector<std::pair<std::string, std::string>> headers = {}) const {
        auto response = http::sendLocal({"GET", baseURL() + pathAndQuery, std::nullopt, headers});
        EXPECT_TRUE(response) << response.error().text;
        return response.value_or(http::Response{});
    }
    // Appends the token as the query, so the path must not bring a query of its own.
    http::Response send(const char* method, const std::string& path,
                        std::optional<std::string> body = std::nullopt) const {
        auto response =
            http::sendLocal({method, baseURL() + path + "?auth=" + token(), std::move(body), {}});
        EXPECT_TRUE(response) << response.error().text;
        return response.value_or(http::Response{});
    }

  private:
    test::TempDir dir_;
    const fs::path home_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// Searches the last fetched list and asks the simulator nothing. The pointer holds until the next
// call, which replaces the kept snapshot; null means the network is not in the list.
const SZtNetwok* findNetwork(const std::string& id) {
    static NetworkList keep;  // keeps the snapshot the pointer points into
    keep = ztCtrlInfo.networks();
    for (const auto& network : *keep) {
        if (network.Id == id)
            return &network;
    }
    return nullptr;
}

class ZtSim : public ::testing::Test {
  protected:
    ~ZtSim() override { ztCtrlInfo.reset(); }
};

TEST_F(ZtSim, WritesTheServiceFilesAndServesInventedNetworksAndPeers) {
    SimProcess sim({"--networks", "3", "--peers", "6"});
    ASSERT_TRUE(sim.ready());
    const std::string identity = readFile(sim.home() / "identity.public");
    EXPECT_EQ(sim.token().size(), 24u);
    // The mask leaves only the permission bits, which must be exactly 0600.
    EXPECT_EQ(fs::status(sim.home() / "authtoken.secret").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(decodeLocalConfig(readFile(sim.home() / "local.conf")));
    // A planet the program's check would install.
    EXPECT_TRUE(checkPlanetFormat(readFile(sim.home() / "planet")));

    sim.pointContext();
    ASSERT_TRUE(ztCtrl_Update());
    const auto status = ztCtrlInfo.status();
    // The public identity begins with the ten digits of the node's address.
    EXPECT_EQ(status->Address, identity.substr(0, 10));
    EXPECT_EQ(status->PublicIdentity, identity);
    EXPECT_TRUE(status->Online);

    const auto networks = ztCtrlInfo.networks();
    ASSERT_EQ(networks->size(), 3u);
    for (const auto& network : *networks) {
        EXPECT_TRUE(isNetworkId(network.Id)) << network.Id;
        EXPECT_EQ(network.Status, "OK");
        EXPECT_FALSE(network.Name.empty());
        EXPECT_FALSE(network.AssignedAddresses.empty());
        // The letters zt and eight more characters.
        EXPECT_EQ(network.PortDeviceName.size(), 10u);
        EXPECT_EQ(network.PortDeviceName.rfind("zt", 0), 0u);
    }

    const auto peers = ztCtrlInfo.peers();
    ASSERT_EQ(peers->size(), 6u);
    // Milliseconds since the epoch, the unit of the peers' LastSend and LastReceive.
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    int withPaths = 0;
    for (const auto& peer : *peers) {
        // A peer without a path has no Paths[0] to look at.
        if (peer.Paths.empty())
            continue;
        ++withPaths;
        EXPECT_GT(peer.Latency, 0);
        EXPECT_LE(now - peer.Paths[0].LastSend, 60000);
        EXPECT_LE(now - peer.Paths[0].LastReceive, 60000);
    }
    EXPECT_GT(withPaths, 0);
    // With the line above: of six peers at least one has a path and at least one has none, so both
    // kinds are there to be shown.
    EXPECT_LT(withPaths, 6);

    EXPECT_EQ(WEXITSTATUS(sim.stop(SIGTERM)), 0);
}

TEST_F(ZtSim, MembersAreInTheAdaptersNeighbourTableAndAmongThePeers) {
    SimProcess sim({"--networks", "2", "--peers", "4", "--members", "4"});
    ASSERT_TRUE(sim.ready());
    sim.pointContext();
    ASSERT_TRUE(ztCtrl_Update());
    const auto networks = ztCtrlInfo.networks();
    const auto status = ztCtrlInfo.status();
    ASSERT_EQ(networks->size(), 2u);
    // That is 9. The four plain peers and 2 times 4 members make 12; each network has one member
    // that is no peer, which takes away 2, and the node on both networks is listed once, which
    // takes away 1.
    EXPECT_EQ(ztCtrlInfo.peers()->size(), 4u + 2 * 4 - 2 - 1);  // one member on both, none twice
    // Waited for on its own, since ready() speaks only for the port file.
    ASSERT_TRUE(eventually([&] { return fs::exists(sim.home() / "zt-sim-neighbours.txt"); }));
    const std::string table = readFile(sim.home() / "zt-sim-neighbours.txt");
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    std::vector<std::vector<NetworkMember>> onEach;
    for (const SZtNetwok& network : *networks) {
        // This node's own MAC is made as every member's is.
        EXPECT_EQ(
            macText(memberMac(*nodeAddressValue(status->Address), *networkIdValue(network.Id))),
            network.Mac);
        // The table covers every adapter, so it is first narrowed to this network's one; the
        // members found there are then matched with the peers.
        const auto members =
            networkMembers(network.Id, parseNeighbourTable(table, network.PortDeviceName),
                           *ztCtrlInfo.peers(), now, status->Address);
        ASSERT_EQ(members.size(), 4u) << network.Id;
        int direct = 0, relay = 0, noPeer = 0;
        for (const NetworkMember& member : members) {
            EXPECT_FALSE(member.addresses.empty()) << member.node;
            EXPECT_TRUE(ipv4Value(member.addresses[0])) << member.addresses[0];
            for (const std::string& address : member.addresses)
                EXPECT_FALSE(isIpv6LinkLocal(address)) << address;
            // Each comparison adds 1 or 0, so the three sums count the members of each kind.
            direct += member.path == MemberPath::Direct;
            relay += member.path == MemberPath::Relay;
            noPeer += member.path == MemberPath::NoPeer;
        }
        // Two direct, one relayed and one without a peer make up the four members of each network.
        EXPECT_EQ(direct, 2);
        EXPECT_EQ(relay, 1);
        EXPECT_EQ(noPeer, 1);
        onEach.push_back(members);
    }
    // One node is a member of both networks.
    int shared = 0;
    // Each pair of members is compared once, so a node on both networks adds exactly 1.
    for (const NetworkMember& a : onEach[0])
        shared += std::ranges::count_if(onEach[1], [&](const auto& b) { return b.node == a.node; });
    EXPECT_EQ(shared, 1);

    // The adapters' counters only grow.
    const auto countersOf = [&](const std::string& adapter) {
        const auto read = platform::readAdapterCountersFrom(sim.home() / "zt-sim-net-dev.txt");
        EXPECT_TRUE(read) << read.error().text;
        for (const SNetIOStat& counters : read.value_or(std::vector<SNetIOStat>{})) {
            if (counters.Name == adapter)
                return counters.BytesRecv + counters.BytesSent;
        }
        // An adapter that is not in the file counts as 0 bytes.
        return uint64_t{0};
    };
    const std::string adapter = networks->at(0).PortDeviceName;
    const uint64_t before = countersOf(adapter);
    // No request is sent meanwhile: the simulator has to rewrite the file by itself.
    EXPECT_TRUE(eventually([&] { return countersOf(adapter) > before; }));
}

TEST_F(ZtSim, JoinsConfiguresChangesPermissionsAndLeaves) {
    SimProcess sim;
    ASSERT_TRUE(sim.ready());
    sim.pointContext();

    ASSERT_TRUE(ztCtrl(ReqJoin, joinId));
    // The join does not refresh the list; this second request does.
    ASSERT_TRUE(ztCtrl(ReqNetworks));
    ASSERT_NE(findNetwork(joinId), nullptr);
    // A joined network starts without its configuration and gets it a little later, which the wait
    // below follows.
    EXPECT_EQ(findNetwork(joinId)->Status, "REQUESTING_CONFIGURATION");

    ASSERT_TRUE(eventually([] {
        // Each try fetches the list again, as findNetwork sees only the last snapshot. The middle
        // test keeps a missing network from being dereferenced.
        return ztCtrl(ReqNetworks) && findNetwork(joinId) && findNetwork(joinId)->Status == "OK";
    }));
    EXPECT_FALSE(findNetwork(joinId)->Name.empty());
    EXPECT_EQ(findNetwork(joinId)->AssignedAddresses.size(), 1u);

    ASSERT_TRUE(ztCtrl(ReqAllowDNS, joinId, true));
    ASSERT_TRUE(ztCtrl(ReqAllowGlobal, joinId, true));
    ASSERT_TRUE(ztCtrl(ReqAllowDefault, joinId, true));
    ASSERT_TRUE(ztCtrl(ReqAllowManaged, joinId, false));
    // A body that is not JSON changes nothing.
    EXPECT_EQ(sim.send("POST", std::string("/network/") + joinId, "{\"allowDNS\":fal").status, 200);
    ASSERT_TRUE(ztCtrl(ReqNetworks));
    const SZtNetwok* changed = findNetwork(joinId);
    ASSERT_NE(changed, nullptr);
    EXPECT_TRUE(changed->AllowDNS);
    EXPECT_TRUE(changed->AllowGlobal);
    EXPECT_TRUE(changed->AllowDefault);
    EXPECT_FALSE(changed->AllowManaged);
    // With managed addresses disallowed, the one address seen after the join is gone.
    EXPECT_TRUE(changed->AssignedAddresses.empty());

    EXPECT_EQ(sim.send("DELETE", std::string("/network/") + joinId).body, R"({"result":true})");
    // The network is already gone, so the answer is an empty object, still with a body to decode.
    EXPECT_EQ(sim.send("DELETE", std::string("/network/") + joinId).body, "{}");
    ASSERT_TRUE(ztCtrl(ReqNetworks));
    EXPECT_EQ(findNetwork(joinId), nullptr);
    ASSERT_TRUE(ztCtrl(ReqLeave, joinId));  // leaving again is answered, not an error
}

TEST_F(ZtSim, KeepsMembershipsAndTheirPermissionsAcrossARestart) {
    // Owned by the test, so that it outlives the first simulator and can be handed to the second.
    test::TempDir home;
    std::vector<std::string> before;
    {
        SimProcess sim({"--networks", "2"}, home.path());
        ASSERT_TRUE(sim.ready());
        sim.pointContext();
        ASSERT_TRUE(ztCtrl(ReqNetworks));
        for (const auto& network : *ztCtrlInfo.networks())
            before.push_back(network.Id);
        ASSERT_EQ(before.size(), 2u);
        // One of the two networks is left and another joined, so a list invented afresh at the
        // second start could not pass for the kept one.
        ASSERT_TRUE(ztCtrl(ReqLeave, before[0]));
        ASSERT_TRUE(ztCtrl(ReqJoin, joinId));
        ASSERT_TRUE(ztCtrl(ReqAllowDNS, joinId, true));
        // A requested end, waited for, so the first process is gone before the second opens the
        // same home.
        EXPECT_EQ(WEXITSTATUS(sim.stop(SIGTERM)), 0);
    }
    // Otherwise the second start would look ready at once, with the port of the process that has
    // ended.
    fs::remove(home.path() / "zerotier-one.port");

    // A different count on the second start: the kept list wins, already configured.
    SimProcess again({"--networks", "5"}, home.path());
    ASSERT_TRUE(again.ready());
    again.pointContext();
    ASSERT_TRUE(ztCtrl(ReqNetworks));
    std::vector<std::string> after;
    for (const auto& network : *ztCtrlInfo.networks())
        after.push_back(network.Id);
    std::vector<std::string> expected{before[1], joinId};
    // Only the expected ids are sorted, not the received ones, so the test also checks that the
    // simulator lists networks by id.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);
    const SZtNetwok* joined = findNetwork(joinId);
    ASSERT_NE(joined, nullptr);
    // Checked without waiting: a kept network does not go through the configuration phase again.
    EXPECT_EQ(joined->Status, "OK");
    // The permission set before the restart is still there, and AllowManaged, which was not
    // touched, is still on.
    EXPECT_TRUE(joined->AllowDNS);
    EXPECT_TRUE(joined->AllowManaged);
}

TEST_F(ZtSim, RejectsAWrongTokenAndUnknownPaths) {
    SimProcess sim;
    ASSERT_TRUE(sim.ready());
    const std::string token = sim.token();

    // The last query holds the right token and one letter more, so comparing only the beginning
    // would not do.
    const std::string queries[] = {"", "?auth=", "?auth=wrong", "?auth=" + token + "x"};
    for (const auto& query : queries) {
        const auto answer = sim.get("/status" + query);
        EXPECT_EQ(answer.status, 401) << query;
        EXPECT_EQ(answer.body, "{}");
    }
    // The same token is also accepted as a header, with no query.
    EXPECT_EQ(sim.get("/status", {{"X-ZT1-Auth", token}}).status, 200);

    // The last three ids have 15 digits, a g among the 16, and 17 digits; only exactly 16 hex
    // digits name a network.
    for (const char* path : {"/nothing", "/network/", "/network/8056c2e21c00000",
                             "/network/8056c2e21c00000g", "/network/8056c2e21c0000011"}) {
        // The inner brackets build a std::string first; a plain pointer and a literal cannot be
        // added.
        const auto answer = sim.get(path + ("?auth=" + token));
        EXPECT_EQ(answer.status, 404) << path;
        EXPECT_EQ(answer.body, "") << path;
    }

    // The program with a wrong token: the 401 body does not decode as a list.
    sim.pointContext();
    ztCtrlInfo.setToken("wrong");
    EXPECT_FALSE(ztCtrl_Update());
    EXPECT_TRUE(ztCtrlInfo.networks()->empty());
}

// Runs zt-sim with these arguments to its end; its exit code.
int runSimCommand(std::vector<std::string> arguments) {
    // By convention the first argument is the program's own name, so callers pass only the real
    // ones.
    arguments.insert(arguments.begin(), "zt-sim");
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, VORNA_ZT_SIM, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A run ended by a signal has no exit code and gives -1, the same as one that could not be
    // started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ZtSim, ReportsANetworkStatusItIsToldAtRunTime) {
    SimProcess sim({"--networks", "2"});
    ASSERT_TRUE(sim.ready());
    sim.pointContext();
    ASSERT_TRUE(ztCtrl(ReqNetworks));
    const std::string id = ztCtrlInfo.networks()->at(0).Id;
    const std::string other = ztCtrlInfo.networks()->at(1).Id;
    const std::string control = "/zt-sim/network/" + id + "/status";

    // The line end after the status word is accepted, so the word may come straight from a text
    // file or echo.
    EXPECT_EQ(sim.send("PUT", control, "ACCESS_DENIED\n").status, 200);
    ASSERT_TRUE(ztCtrl(ReqNetworks));
    EXPECT_EQ(findNetwork(id)->Status, "ACCESS_DENIED");
    // A network that is denied access loses its addresses; the other one must stay as it was.
    EXPECT_TRUE(findNetwork(id)->AssignedAddresses.empty());
    EXPECT_EQ(findNetwork(other)->Status, "OK");

    // The command-line form reaches the same request.
    EXPECT_EQ(runSimCommand({"--home", sim.home().string(), "--set-status", other, "PORT_ERROR"}),
              0);
    ASSERT_TRUE(ztCtrl(ReqNetworks));
    EXPECT_EQ(findNetwork(other)->Status, "PORT_ERROR");
    // PORT_ERROR also sets the error number, which is reported as -1.
    EXPECT_EQ(findNetwork(other)->PortError, -1);

    struct Refused {
        std::string path;
        std::string body;
        bool withToken;
        int status;
    };
    // An unknown or empty word gives 400, a network that is not joined or not an id gives 404, and
    // a valid request without the token gives 401.
    const Refused refused[] = {
        {control, "SOMETHING_ELSE", true, 400},
        {control, "", true, 400},
        {"/zt-sim/network/" + std::string(joinId) + "/status", "OK", true, 404},
        {"/zt-sim/network/nothex/status", "OK", true, 404},
        {control, "OK", false, 401},
    };
    for (const auto& c : refused) {
        const std::string query = c.withToken ? "?auth=" + sim.token() : "";
        // Sent directly, because sim.send would add the token in every case.
        const auto answer = http::sendLocal({"PUT", sim.baseURL() + c.path + query, c.body, {}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status) << c.path << " " << c.body;
    }
    // The network is not joined, and the command has to show the refusal in its exit code.
    EXPECT_NE(runSimCommand({"--home", sim.home().string(), "--set-status", joinId, "OK"}), 0);

    EXPECT_EQ(sim.send("PUT", control, "OK").status, 200);
    ASSERT_TRUE(ztCtrl(ReqNetworks));
    EXPECT_EQ(findNetwork(id)->Status, "OK");
    // Setting OK again brings the address back.
    EXPECT_EQ(findNetwork(id)->AssignedAddresses.size(), 1u);
}

TEST_F(ZtSim, TakesTheGivenPortAndEndsCleanlyOnInterrupt) {
    // Asked for before the start, as the number has to be on the command line.
    const int port = test::unusedLocalPort();
    SimProcess sim({"--port", std::to_string(port)});
    ASSERT_TRUE(sim.ready());
    // The file must hold the digits and nothing else, which baseURL relies on.
    EXPECT_EQ(readFile(sim.home() / "zerotier-one.port"), std::to_string(port));
    EXPECT_EQ(sim.get("/peer?auth=" + sim.token()).status, 200);
    const int status = sim.stop(SIGINT);
    // Checked first, since an exit code has a meaning only when the process ended by itself and
    // not through the signal.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace vorna
