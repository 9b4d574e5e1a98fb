#pragma once
// A cpp-httplib server for tests, listening on 127.0.0.1 on a free port in a thread of its own.
//
//   LocalServer server;
//   server.routes().Get("/x", [](const httplib::Request&, httplib::Response& res) { ... });
//   server.start();
//   ... server.url("/x") ...
//
// Add routes before start(). The destructor stops the server and joins its thread.
#include <httplib.h>

#include <string>
#include <string_view>
#include <thread>

#include "support/test_listener.h"  // unusedLocalPort(), for the tests of these servers

namespace vorna::test {

class LocalServer {
  public:
    LocalServer();
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    httplib::Server& routes() { return server_; }

    // Binds 127.0.0.1 on a free port and serves until stop() or destruction. Connections that
    // arrive before the serving thread runs wait in the listen queue.
    void start();
    void stop();

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by pathAndQuery.
    std::string url(std::string_view pathAndQuery = {}) const;

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
};

}  // namespace vorna::test
