/*
 * Serves HTTP from a thread of its own. start() binds in the caller's thread, so port() and url()
 * are usable once it returns, and only the accept loop moves to the new thread; stop() ends that
 * loop and joins.
 */
#include "support/local_server.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vorna::test {

LocalServer::LocalServer() = default;

LocalServer::~LocalServer() {
    stop();
}

void LocalServer::start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        ADD_FAILURE() << "could not bind a port on 127.0.0.1";
        return;
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
}

void LocalServer::stop() {
    // Not joinable means never started, failed to bind or already stopped, so the destructor may
    // follow an explicit stop().
    if (!thread_.joinable())
        return;
    // stop() only reaches a server whose loop has begun.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server_.stop();
    thread_.join();
}

std::string LocalServer::url(std::string_view pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(pathAndQuery);
}

}  // namespace vorna::test
