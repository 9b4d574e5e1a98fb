// The floor of an idle cycle: a bare client that, once a second, sends the three GETs of a
// refresh with libcurl on fresh connections and parses each answer into an nlohmann DOM,
// doing nothing else. Whatever the program spends per cycle is compared with this.
//
//   floor_client <service home>
//
// Reads the port and the token from the service home as the program does, then runs until
// it is killed. One line per cycle on standard output, so a caller can count cycles.
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "service_home.h"

namespace {

size_t append(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

bool getAndParse(const std::string& url, const std::string& tokenHeader) {
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
        return false;
    std::string body;
    curl_slist* headers = curl_slist_append(nullptr, tokenHeader.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const bool sent = curl_easy_perform(curl) == CURLE_OK;
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (!sent)
        return false;
    const nlohmann::json document = nlohmann::json::parse(body, nullptr, false);
    return !document.is_discarded();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: floor_client <service home>\n");
        return 2;
    }
    const std::string home = argv[1];
    const std::string base = "http://127.0.0.1:" + bench::firstLine(home + "/zerotier-one.port");
    const std::string tokenHeader = "X-ZT1-Auth: " + bench::firstLine(home + "/authtoken.secret");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto tick = std::chrono::steady_clock::now();
    for (long cycle = 1;; ++cycle) {
        tick += std::chrono::seconds(1);
        std::this_thread::sleep_until(tick);
        int answered = 0;
        for (const char* path : {"/network", "/status", "/peer"})
            answered += getAndParse(base + path, tokenHeader) ? 1 : 0;
        std::printf("cycle %ld: %d of 3\n", cycle, answered);
        std::fflush(stdout);
    }
}
