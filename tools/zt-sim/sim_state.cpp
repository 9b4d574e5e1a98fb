/*
 * Holds the simulated node's networks and peers and builds the JSON answers and adapter tables
 * from them on request. The constructor loads the saved memberships or invents some; join, leave
 * and setStatus then change them, and the other public methods read them. The server's threads and
 * main's table writer share this state, so those methods take lock_ around networks_ and peers_,
 * while helpers such as networkJson, configured and saveMemberships expect the caller to hold it.
 * Little is stored: addresses, MACs, adapter names and members are derived again from the network
 * id each time, which keeps the answers consistent with each other.
 */
#include "sim_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>

#include "sim_home.h"
#include "sim_members.h"

namespace zt_sim {

namespace {

using nlohmann::json;

// FNV-1a, then the splitmix64 finaliser so that similar texts give unrelated values.
uint64_t hashOf(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        // Without the cast, a byte from 0x80 up would be sign-extended where char is signed, and
        // names or ids hashed from such text would differ between platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9ull;
    hash = (hash ^ (hash >> 27)) * 0x94d049bb133111ebull;
    return hash ^ (hash >> 31);
}

// Keeps the lowest digits and pads with zeros: hex(0xab12345678cd, 10) gives 12345678cd, and
// hex(0x2a, 10) gives 000000002a. Sixteen digits need no mask, and building one would shift by 64
// bits, which is undefined.
std::string hex(uint64_t value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*llx", digits,
                  static_cast<unsigned long long>(value) &
                      (digits >= 16 ? ~0ull : ((1ull << (4 * digits)) - 1)));
    return text;
}

const char* const inventedNames[] = {"home-lab", "办公网络", "game <night> & co", "研发-测试网",
                                     "backup"};

// The active, preferred path to a peer, as the service lists it.
json livePath(const std::string& address, int64_t lastReceive, int64_t lastSend) {
    return {{"active", true},       {"address", address},
            {"expired", false},     {"lastReceive", lastReceive},
            {"lastSend", lastSend}, {"localSocket", 1},
            {"preferred", true},    {"trustedPathId", 0}};
}

// Wall-clock time, for the timestamps inside the answers. The age of a membership is measured with
// Clock instead, so the two must not be mixed.
int64_t nowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

SimState::SimState(NodeInfo node, int networks, int peers, const std::vector<std::string>& names,
                   std::filesystem::path membershipsFile, int members)
    : membershipsFile_(std::move(membershipsFile)), node_(std::move(node)), members_(members) {
    // Backdated by an hour, so that networks invented or reloaded at start do not look freshly
    // joined to configured().
    const auto longAgo = Clock::now() - std::chrono::hours(1);
    const bool kept = loadMemberships(longAgo);
    // A saved list counts even when it is empty: someone who left every network finds none after a
    // restart, not a new set of invented ones.
    for (int i = 0; i < networks && !kept; ++i) {
        Network network;
        // The id depends on the index alone, so network 3 has the same id in every home and with
        // any --networks count.
        network.id = hex(hashOf("network-" + std::to_string(i)), 16);
        network.name = inventedNames[i % std::size(inventedNames)];
        // The names repeat after five, so later ones carry their index: network 5 becomes
        // home-lab-5. A name from --names replaces either form.
        if (i >= static_cast<int>(std::size(inventedNames))) {
            network.name += "-" + std::to_string(i);
        }
        if (i < static_cast<int>(names.size()))
            network.name = names[i];
        network.allowDNS = i % 2 == 1;
        network.joinedAt = longAgo;
        networks_[network.id] = network;
    }
    // Peers are not saved but made again from their index at each start. Numbers 2, 5, 8 and so on
    // have no path; of the default four, 0, 1 and 3 have one.
    for (int i = 0; i < peers; ++i) {
        Peer peer;
        peer.seed = hashOf("peer-" + std::to_string(i));
        peer.address = hex(peer.seed, 10);
        peer.role = i < 4 ? "PLANET" : "LEAF";
        peer.hasPath = i % 3 != 2;
        peers_.push_back(peer);
    }
    if (!kept)
        saveMemberships();
}

// Returns false when there is no usable list, which makes the constructor invent networks and
// write a new file. Within a usable list, an entry without a valid id is skipped and the rest
// still count.
bool SimState::loadMemberships(Clock::time_point joinedAt) {
    if (membershipsFile_.empty())
        return false;
    std::ifstream in(membershipsFile_, std::ios::binary);
    if (!in)
        return false;
    // With exceptions switched off, broken JSON yields a discarded value, which is_array() below
    // turns away like any other non-array.
    const json saved = json::parse(in, nullptr, false);
    if (!saved.is_array())
        return false;
    for (const json& entry : saved) {
        if (!entry.is_object() || !entry.value("id", json()).is_string())
            continue;
        Network network;
        network.id = entry["id"].get<std::string>();
        if (!isNetworkId(network.id))
            continue;
        // A key that is absent takes its default here; allowManaged is the one flag that defaults
        // to true.
        network.name = entry.value("name", std::string());
        network.allowDNS = entry.value("allowDNS", false);
        network.allowDefault = entry.value("allowDefault", false);
        network.allowGlobal = entry.value("allowGlobal", false);
        network.allowManaged = entry.value("allowManaged", true);
        network.joinedAt = joinedAt;
        networks_[network.id] = network;
    }
    return true;
}

// Takes no lock: join and leave call it while holding lock_, and the constructor before the object
// is shared. A forced status and the time of joining are not written, so a restart drops both.
void SimState::saveMemberships() const {
    if (membershipsFile_.empty())
        return;
    json saved = json::array();
    for (const auto& [id, network] : networks_) {
        saved.push_back({{"id", network.id},
                         {"name", network.name},
                         {"allowDNS", network.allowDNS},
                         {"allowDefault", network.allowDefault},
                         {"allowGlobal", network.allowGlobal},
                         {"allowManaged", network.allowManaged}});
    }
    std::string error;
    // A failed write is only reported; the change in memory stands and the request is still
    // answered.
    if (!replaceFile(membershipsFile_, saved.dump(1, '\t'), error))
        std::fprintf(stderr, "zt-sim: %s\n", error.c_str());
}

// Ids that pass here can go to stoull in base 16 without throwing, and 16 digits fit exactly into
// 64 bits. The map keys rely on this, since neighbourTable and peerList convert them unchecked.
bool SimState::isNetworkId(std::string_view id) {
    if (id.size() != 16)
        return false;
    for (const char c : id) {
        const bool hexDigit =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hexDigit)
            return false;
    }
    return true;
}

bool SimState::isStatusWord(std::string_view status) {
    static constexpr std::string_view words[] = {
        "OK",         "REQUESTING_CONFIGURATION", "ACCESS_DENIED",          "NOT_FOUND",
        "PORT_ERROR", "CLIENT_TOO_OLD",           "AUTHENTICATION_REQUIRED"};
    for (const std::string_view word : words) {
        if (status == word)
            return true;
    }
    return false;
}

// Derived from the id, so every caller gets the same subnet without storing it. The host also
// depends on the node's address, so two nodes on one network usually differ. It runs from 2
// (remainder 0) to 251 (remainder 249), within the first /24, where membersOf steps over it.
SimState::Addressing SimState::addressingOf(const std::string& id) const {
    const uint64_t hash = hashOf(id);
    return {static_cast<int>((hash >> 8) & 0xff), static_cast<int>((hash >> 16) & 0xff),
            static_cast<int>(2 + hashOf(node_.address + id) % 250)};
}

// True once configureDelay has passed since the join, unless a refusing status is forced. A forced
// REQUESTING_CONFIGURATION is no refusal: the network reports that word but keeps its addresses,
// members and traffic.
bool SimState::configured(const Network& network, Clock::time_point now) const {
    // A network the controller refused or forgot keeps no configuration.
    const bool refused = !network.forcedStatus.empty() && network.forcedStatus != "OK" &&
                         network.forcedStatus != "REQUESTING_CONFIGURATION";
    return now - network.joinedAt >= configureDelay && !refused;
}

// Needs lock_ held, since network is a reference into networks_. The caller passes now, so that
// one answer judges all its networks at the same moment.
json SimState::networkJson(const Network& network, Clock::time_point now) const {
    const uint64_t hash = hashOf(network.id);
    // It keeps the name of the configuration it had.
    const bool named = now - network.joinedAt >= configureDelay;
    const bool configured = this->configured(network, now);
    const Addressing addressing = addressingOf(network.id);
    const std::string subnet =
        "10." + std::to_string(addressing.a) + "." + std::to_string(addressing.b) + ".";
    const std::string host = std::to_string(addressing.host);

    // The service's own MAC on the network, made as every member's is.
    const std::string mac = macText(
        memberMac(std::stoull(node_.address, nullptr, 16), std::stoull(network.id, nullptr, 16)));

    json value;
    value["allowDNS"] = network.allowDNS;
    value["allowDefault"] = network.allowDefault;
    value["allowGlobal"] = network.allowGlobal;
    value["allowManaged"] = network.allowManaged;
    value["assignedAddresses"] = json::array();
    value["bridge"] = false;
    value["broadcastEnabled"] = configured;
    value["dhcp"] = false;
    value["dns"] = {{"domain", ""}, {"servers", json::array()}};
    value["id"] = network.id;
    value["mac"] = mac;
    value["mtu"] = 2800;
    value["multicastSubscriptions"] = json::array();
    value["name"] = named ? network.name : "";
    value["netconfRevision"] = configured ? 3 : 0;
    value["nwid"] = network.id;
    // Takes the lower half of the hash: 0123456789abcdef gives zt89abcdef. The neighbour table and
    // the counters read the name from this field, so a change here reaches them too.
    value["portDeviceName"] = "zt" + hex(hash, 16).substr(8, 8);
    value["portError"] = 0;
    value["routes"] = json::array();
    // A forced word wins over everything, even during the delay after a join; without one the
    // status follows from configured.
    value["status"] = !network.forcedStatus.empty() ? network.forcedStatus
                      : configured                  ? "OK"
                                                    : "REQUESTING_CONFIGURATION";
    if (network.forcedStatus == "PORT_ERROR")
        value["portError"] = -1;
    value["type"] = "PRIVATE";
    // An unconfigured network keeps the empty arrays set above. A configured one with allowManaged
    // off still has its multicast subscription, but no address and no route.
    if (configured) {
        value["multicastSubscriptions"].push_back({{"adi", 0}, {"mac", "ff:ff:ff:ff:ff:ff"}});
        if (network.allowManaged) {
            value["assignedAddresses"].push_back(subnet + host + "/24");
            value["routes"].push_back(
                {{"flags", 0}, {"metric", 0}, {"target", subnet + "0/24"}, {"via", nullptr}});
        }
    }
    return value;
}

json SimState::networkList() const {
    const auto now = Clock::now();
    std::lock_guard guard(lock_);
    json list = json::array();
    for (const auto& [id, network] : networks_)
        list.push_back(networkJson(network, now));
    return list;
}

std::optional<json> SimState::network(const std::string& id) const {
    const auto now = Clock::now();
    std::lock_guard guard(lock_);
    const auto found = networks_.find(id);
    if (found == networks_.end())
        return std::nullopt;
    return networkJson(found->second, now);
}

// Joins a network or, for one already joined, changes only its flags: name, joining time and
// forced status stay. The id must have passed isNetworkId, because substr(10) here and stoull in
// networkJson throw on unsuitable text.
json SimState::join(const std::string& id, std::string_view body) {
    const auto now = Clock::now();
    // Parsed before the lock is taken, so a long body does not hold up other requests. An empty or
    // broken body is no object and simply means a join without settings.
    const json settings = json::parse(body, nullptr, false);
    std::lock_guard guard(lock_);
    auto [entry, added] = networks_.try_emplace(id);
    Network& network = entry->second;
    if (added) {
        network.id = id;
        // The last six digits of the id: one ending in 00abcd is named net-00abcd. networkJson
        // shows the name only after configureDelay.
        network.name = "net-" + id.substr(10);
        network.joinedAt = now;
    }
    if (settings.is_object()) {
        // Keys that are absent or not boolean leave the flag as it was, so a client can send just
        // the one it wants to change.
        const auto apply = [&settings](const char* key, bool& flag) {
            const auto member = settings.find(key);
            if (member != settings.end() && member->is_boolean())
                flag = member->get<bool>();
        };
        apply("allowDNS", network.allowDNS);
        apply("allowDefault", network.allowDefault);
        apply("allowGlobal", network.allowGlobal);
        apply("allowManaged", network.allowManaged);
    }
    saveMemberships();
    return networkJson(network, now);
}

// An unknown id gives an empty object and leaves the file alone. Leaving also drops a forced
// status, so joining again starts afresh.
json SimState::leave(const std::string& id) {
    std::lock_guard guard(lock_);
    if (networks_.erase(id) == 0)
        return json::object();
    saveMemberships();
    return {{"result", true}};
}

// Gives nothing both for a word outside isStatusWord's list and for a network that is not joined;
// the caller cannot tell the two apart from the result.
std::optional<json> SimState::setStatus(const std::string& id, std::string_view status) {
    if (!isStatusWord(status))
        return std::nullopt;
    const auto now = Clock::now();
    std::lock_guard guard(lock_);
    const auto found = networks_.find(id);
    if (found == networks_.end())
        return std::nullopt;
    Network& network = found->second;
    // OK is stored as an empty text, which hands the status back to the calculation in
    // networkJson.
    network.forcedStatus = status == "OK" ? std::string() : std::string(status);
    // Makes OK take effect at once: a network still inside its delay is moved back to now -
    // configureDelay, which configured() accepts. min() leaves older ones alone, so the time never
    // moves forward.
    if (status == "OK")
        network.joinedAt = std::min(network.joinedAt, now - configureDelay);
    return networkJson(network, now);
}

json SimState::status() const {
    // Online means that at least one invented peer has a path, so --peers 0 reports the node as
    // offline. Only peers_ is read under the lock; node_ is set in the constructor and does not
    // change afterwards.
    bool online = false;
    {
        std::lock_guard guard(lock_);
        for (const auto& peer : peers_)
            online = online || peer.hasPath;
    }
    json settings;
    settings["allowTcpFallbackRelay"] = true;
    settings["forceTcpRelay"] = false;
    settings["homeDir"] = node_.homeDir;
    settings["listeningOn"] = json::array({"127.0.0.1/9993"});
    settings["portMappingEnabled"] = true;
    settings["primaryPort"] = 9993;
    settings["secondaryPort"] = 50768;
    settings["softwareUpdate"] = "disable";
    settings["softwareUpdateChannel"] = "release";
    settings["surfaceAddresses"] = json::array();
    settings["tertiaryPort"] = 57684;

    json value;
    value["address"] = node_.address;
    value["clock"] = nowMilliseconds();
    value["config"] = {{"settings", settings}};
    value["online"] = online;
    value["planetWorldId"] = 149604618;
    value["planetWorldTimestamp"] = 1644592324813;
    value["publicIdentity"] = node_.publicIdentity;
    value["tcpFallbackActive"] = false;
    value["version"] = "1.14.1";
    value["versionBuild"] = 0;
    value["versionMajor"] = 1;
    value["versionMinor"] = 14;
    value["versionRev"] = 1;
    return value;
}

// Lists the invented peers first, then the members of the configured networks, so a network that
// is refused or still waiting takes its members out of the answer.
json SimState::peerList() const {
    const int64_t now = nowMilliseconds();
    std::lock_guard guard(lock_);
    json list = json::array();
    for (size_t i = 0; i < peers_.size(); ++i) {
        const Peer& peer = peers_[i];
        json value;
        value["address"] = peer.address;
        value["isBonded"] = false;
        // From 8 to 247 ms; a peer without a path reports -1 here and in its version fields.
        value["latency"] = peer.hasPath ? static_cast<int64_t>(8 + peer.seed % 240) : -1;
        value["paths"] = json::array();
        value["role"] = peer.role;
        value["tunneled"] = false;
        value["version"] = peer.hasPath ? "1.14.1" : "-1.-1.-1";
        value["versionMajor"] = peer.hasPath ? 1 : -1;
        value["versionMinor"] = peer.hasPath ? 14 : -1;
        value["versionRev"] = peer.hasPath ? 1 : -1;
        if (peer.hasPath) {
            // Recent traffic: the last exchange a few seconds ago at most.
            value["paths"].push_back(livePath(
                "203.0.113." + std::to_string(1 + i % 254) + "/" + std::to_string(9993 + i % 7),
                now - static_cast<int64_t>(peer.seed % 3000),
                now - static_cast<int64_t>((peer.seed >> 16) % 5000)));
        }
        list.push_back(std::move(value));
    }

    // The members of the configured networks, each node once however many networks it is on.
    std::set<uint64_t> listed;
    const auto steadyNow = Clock::now();
    for (const auto& [id, network] : networks_) {
        if (!configured(network, steadyNow))
            continue;
        const Addressing addressing = addressingOf(id);
        for (const Member& member : membersOf(std::stoull(id, nullptr, 16), members_, addressing.a,
                                              addressing.b, addressing.host)) {
            // The order matters: a member without a peer entry is skipped before insert(), so it
            // does not mark its node as listed. The node that is member 0 of every network passes
            // only the first time.
            if (!member.peer || !listed.insert(member.node).second)
                continue;
            json value;
            value["address"] = hex(member.node, 10);
            value["isBonded"] = false;
            value["latency"] = static_cast<int64_t>(5 + member.seed % 180);
            value["paths"] = json::array();
            value["role"] = "LEAF";
            value["tunneled"] = false;
            value["version"] = "1.14.1";
            value["versionMajor"] = 1;
            value["versionMinor"] = 14;
            value["versionRev"] = 1;
            // A relayed member has an empty path list but, unlike an invented peer without a path,
            // keeps its latency and version.
            if (member.direct) {
                value["paths"].push_back(
                    livePath("198.51.100." + std::to_string(1 + member.seed % 254) + "/" +
                                 std::to_string(9993 + member.seed % 3),
                             now - static_cast<int64_t>(member.seed % 4000),
                             now - static_cast<int64_t>((member.seed >> 20) % 4000)));
            }
            list.push_back(std::move(value));
        }
    }
    return list;
}

// One block of lines for each configured network, and an empty text when there are none or
// --members is 0. The arguments to membersOf must stay those that peerList uses, or the MACs and
// addresses would no longer belong to the listed peers.
std::string SimState::neighbourTable() const {
    const auto now = Clock::now();
    std::lock_guard guard(lock_);
    std::string table;
    for (const auto& [id, network] : networks_) {
        if (!configured(network, now))
            continue;
        const uint64_t networkValue = std::stoull(id, nullptr, 16);
        const Addressing addressing = addressingOf(id);
        table += neighbourLines(
            networkJson(network, now)["portDeviceName"].get<std::string>(), networkValue,
            membersOf(networkValue, members_, addressing.a, addressing.b, addressing.host));
    }
    return table;
}

// seconds is the time since the simulator started and must not run backwards, or the totals would
// shrink between two calls.
std::string SimState::adapterCounters(double seconds) const {
    const auto now = Clock::now();
    std::lock_guard guard(lock_);
    std::string table = counterHeader;
    table += counterLine("lo", 0, 0);
    for (const auto& [id, network] : networks_) {
        if (!configured(network, now))
            continue;
        // Totals whose rate swings between its base less and plus the swing, never below 0:
        // base * t + swing * period * (cos(phase) - cos(t / period + phase)).
        const double phase = static_cast<double>(hashOf(id) % 628) / 100.0;
        // The total is 0 at second 0, where the cosines cancel, and its rate is base + swing *
        // sin(t / period + phase). Each base below exceeds its swing, so the total never falls and
        // the cast never meets a negative value. The phase, 0 to 6.27 from the id, sets the
        // networks apart.
        const auto total = [seconds, phase](double base, double swing, double period) {
            return static_cast<uint64_t>(
                base * seconds +
                swing * period * (std::cos(phase) - std::cos(seconds / period + phase)));
        };
        // Without members the factor is 1, and received traffic swings between 1200 and 9200 bytes
        // a second, sent between 600 and 3000. Four members double these figures.
        const double busy = 1.0 + members_ * 0.25;
        table +=
            counterLine(networkJson(network, now)["portDeviceName"].get<std::string>(),
                        total(5200 * busy, 4000 * busy, 20), total(1800 * busy, 1200 * busy, 9));
    }
    return table;
}

}  // namespace zt_sim
