#pragma once
// A server on the loopback address that answers every connection with the same bytes, given
// piece by piece, so that tests can send what no server library would: answers split anywhere,
// malformed, endless, or none at all. It records every request as received. Runs on every
// system (it needs no HTTP library).
//
//   ScriptedServer server({.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n", "ok"}});
//   ... sendLocal({"GET", server.url("/status"), ...}) ...
//   server.requests()  // {"GET /status HTTP/1.1\r\nHost: ..."}
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/test_listener.h"

namespace vorna::test {

struct ScriptedAnswer {
    std::vector<std::string> pieces;  // each sent on its own, after a pause
    // Then keep the connection until the client closes it, instead of closing it at once.
    bool waitForClose = false;
    // Before each piece: short, or long enough to make the answer a drip.
    std::chrono::milliseconds pause{2};
};

class ScriptedServer {
  public:
    explicit ScriptedServer(ScriptedAnswer answer);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // False when the address could not be listened on.
    bool listening() const { return listener_.valid(); }
    int port() const { return listener_.port(); }
    // "http://127.0.0.1:<port>" followed by pathAndQuery.
    std::string url(std::string_view pathAndQuery = {}) const;
    // Every request so far, its head and the body its Content-Length announced.
    std::vector<std::string> requests() const;

  private:
    void serve(TestSocket& connection);

    const ScriptedAnswer answer_;
    TestListener listener_;
    mutable std::mutex lock_;
    std::vector<std::string> requests_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace vorna::test
