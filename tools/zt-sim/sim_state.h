#pragma once
// What the simulated service knows: its memberships, its peers and its status, as JSON in the
// shapes the real service answers with.
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zt_sim {

struct NodeInfo {
    std::string homeDir;
    std::string address;
    std::string publicIdentity;
};

class SimState {
  public:
    using Clock = std::chrono::steady_clock;

    // A joined network asks for its configuration this long before it is OK.
    static constexpr std::chrono::milliseconds configureDelay{1000};

    // Invents `networks` memberships (already configured) and `peers` peers. The first
    // memberships take their names from `names`, the others invented ones. With a memberships
    // file, the memberships are kept there like the service keeps them across restarts: read
    // from it when it exists (instead of inventing them), written after every change.
    // Each network has `members` other members (sim_members.h), who are also peers while the
    // network is configured.
    SimState(NodeInfo node, int networks, int peers, const std::vector<std::string>& names = {},
             std::filesystem::path membershipsFile = {}, int members = 0);

    static bool isNetworkId(std::string_view id);

    nlohmann::json networkList() const;
    std::optional<nlohmann::json> network(const std::string& id) const;
    // Joins when not yet a member, then applies the allow flags that the body names (a body
    // that is not a JSON object is ignored). Answers with the network.
    nlohmann::json join(const std::string& id, std::string_view body);
    // {"result":true} when the network was joined, {} otherwise.
    nlohmann::json leave(const std::string& id);
    // Makes a member network report status from now on, as the service does when its
    // controller changes its mind (ACCESS_DENIED, NOT_FOUND, ...); "OK" goes back to the
    // network's own course. Only the service's status words are taken. Answers with the
    // network, or none for a network that is not a member or a word that is not a status.
    std::optional<nlohmann::json> setStatus(const std::string& id, std::string_view status);
    static bool isStatusWord(std::string_view status);
    nlohmann::json status() const;
    nlohmann::json peerList() const;

    // The neighbour tables of the configured networks' adapters, in the form `ip neigh`
    // prints.
    std::string neighbourTable() const;
    // The counters of the configured networks' adapters in the form of /proc/net/dev, as
    // totals `seconds` after the start: traffic that rises and falls.
    std::string adapterCounters(double seconds) const;

  private:
    struct Network {
        std::string id;
        std::string name;
        bool allowDNS = false;
        bool allowDefault = false;
        bool allowGlobal = false;
        bool allowManaged = true;
        Clock::time_point joinedAt;
        std::string forcedStatus;  // empty: the status follows joinedAt
    };
    struct Peer {
        std::string address;
        std::string role;
        bool hasPath = false;
        uint64_t seed = 0;
    };

    // The network's subnet 10.a.b.0/24 and this node's host number in it.
    struct Addressing {
        int a = 0;
        int b = 0;
        int host = 0;
    };
    Addressing addressingOf(const std::string& id) const;
    bool configured(const Network& network, Clock::time_point now) const;
    nlohmann::json networkJson(const Network& network, Clock::time_point now) const;
    bool loadMemberships(Clock::time_point joinedAt);  // joinedAt: already configured
    void saveMemberships() const;                      // with lock_ held

    std::filesystem::path membershipsFile_;

    NodeInfo node_;
    mutable std::mutex lock_;
    std::map<std::string, Network> networks_;  // ordered by id, as the service lists them
    std::vector<Peer> peers_;
    int members_ = 0;
};

}  // namespace zt_sim
