#pragma once
// The command line of zt-sim.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zt_sim {

struct Options {
    std::filesystem::path home;      // --home DIR (required)
    int port = 0;                    // --port P; 0 takes a free port
    int networks = 0;                // --networks N: memberships invented at start
    int peers = 4;                   // --peers N: peers invented at start
    int members = 0;                 // --members N: other members of every network
    std::vector<std::string> names;  // --names A,B,...: names of the first invented networks
    // --set-status ID STATUS: no simulator starts; the one running in home is told to report
    // this status for the network.
    std::optional<std::pair<std::string, std::string>> setStatus;
};

inline constexpr const char* usage =
    "usage: zt-sim --home DIR [--port P] [--networks N] [--peers N] [--members N]\n"
    "              [--names A,B,...]\n"
    "       zt-sim --home DIR --set-status NETWORK_ID STATUS\n"
    "  Simulates the ZeroTier One service's local API on 127.0.0.1 and writes the\n"
    "  service's files (authtoken.secret, zerotier-one.port, identity.public, local.conf,\n"
    "  planet) into DIR. Without --port a free port is taken. --names gives the first\n"
    "  invented networks these names (comma-separated). --members gives every network\n"
    "  N other members, who are peers too; each second the neighbour table of the\n"
    "  networks' adapters goes to DIR/zt-sim-neighbours.txt (as `ip neigh` prints it),\n"
    "  ten times a second their traffic to DIR/zt-sim-net-dev.txt (as /proc/net/dev).\n"
    "  Ends on SIGTERM or SIGINT.\n"
    "  --set-status tells the simulator running in DIR to report STATUS (OK, ACCESS_DENIED,\n"
    "  NOT_FOUND, PORT_ERROR, CLIENT_TOO_OLD, REQUESTING_CONFIGURATION, ...) for a member\n"
    "  network; OK returns it to normal.\n";

// The options, or an error text for the user.
struct Parsed {
    std::optional<Options> options;
    std::string error;
};

Parsed parseOptions(const std::vector<std::string>& arguments);

}  // namespace zt_sim
