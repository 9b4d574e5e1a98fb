/*
 * Reads the port and token that a simulator left in its home directory, sends it one PUT request
 * with the status word as the body, and turns the answer into an exit code of 0 or 1.
 */
#include "sim_control.h"

#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace zt_sim {

namespace {
// A file that cannot be opened gives an empty string, which the caller's checks turn into its
// missing port or token message.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}
}  // namespace

int sendStatusChange(const std::filesystem::path& home, const std::string& networkId,
                     const std::string& status) {
    const std::string portText = fileText(home / "zerotier-one.port");
    const std::string token = fileText(home / "authtoken.secret");
    int port = 0;
    try {
        // stoi throws on empty or non-numeric text and on overflow; each ends as port 0 and fails
        // the range check below.
        port = std::stoi(portText);
    } catch (...) {
        port = 0;
    }
    if (port <= 0 || port > 65535 || token.empty()) {
        std::fprintf(stderr, "zt-sim: no running simulator's port and token in %s\n", home.c_str());
        return 1;
    }
    httplib::Client client("127.0.0.1", port);
    const httplib::Headers headers{{"X-ZT1-Auth", token}};
    const auto answer =
        client.Put("/zt-sim/network/" + networkId + "/status", headers, status, "text/plain");
    if (!answer) {
        std::fprintf(stderr, "zt-sim: no answer from 127.0.0.1:%d: %s\n", port,
                     httplib::to_string(answer.error()).c_str());
        return 1;
    }
    if (answer->status == 404) {
        std::fprintf(stderr, "zt-sim: %s is not a member network\n", networkId.c_str());
        return 1;
    }
    std::printf("%s\n", answer->body.c_str());
    // A refused status word (400) also has its JSON body printed, but exits with 1.
    return answer->status == 200 ? 0 : 1;
}

}  // namespace zt_sim
