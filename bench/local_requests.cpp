// The refresh's three requests to the local API (GET /network, /status and /peer), sent
// through http::sendLocal a given number of times in a row, nothing else: timed from outside
// against zt-sim, its CPU per request is what the HTTP client costs the idle program.
//
//   local_requests <service home> <rounds>
//
// Reads the port and the token from the service home as the program does. Prints the number
// of answers and of body bytes received; exits 1 when a request failed.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/http/http_client.h"
#include "service_home.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: local_requests <service home> <rounds>\n");
        return 2;
    }
    const std::string home = argv[1];
    const long rounds = std::strtol(argv[2], nullptr, 10);
    const std::string base = "http://127.0.0.1:" + bench::firstLine(home + "/zerotier-one.port");
    const std::string query = "?auth=" + bench::firstLine(home + "/authtoken.secret");
    const std::string urls[] = {base + "/network" + query, base + "/status" + query,
                                base + "/peer" + query};
    long answers = 0;
    unsigned long long bytes = 0;
    for (long round = 0; round < rounds; ++round) {
        for (const std::string& url : urls) {
            const auto response = vorna::http::sendLocal(
                {"GET", url, std::nullopt, {{"Content-Type", "application/json"}}});
            if (!response || response->status != 200) {
                std::fprintf(stderr, "local_requests: %s\n",
                             response ? "not 200" : response.error().text.c_str());
                return 1;
            }
            ++answers;
            bytes += response->body.size();
        }
    }
    std::printf("%ld answers, %llu body bytes\n", answers, bytes);
    return 0;
}
