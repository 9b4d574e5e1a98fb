#pragma once
// A TCP listener and its connections on the loopback address, through the system's own socket
// calls (test_listener_posix.cpp, test_listener_win.cpp), for tests that play the server side
// of the program's TCP client byte by byte.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorna::test {

// One accepted connection, blocking, with Nagle's delay off so that separate sends arrive
// separately. Closed with the object.
class TestSocket {
  public:
    TestSocket() = default;
    explicit TestSocket(uintptr_t socket) : socket_(socket) {}
    TestSocket(TestSocket&& other) noexcept;
    TestSocket& operator=(TestSocket&& other) noexcept;
    TestSocket(const TestSocket&) = delete;
    TestSocket& operator=(const TestSocket&) = delete;
    ~TestSocket();

    bool valid() const { return socket_ != none; }
    // What arrived within wait: empty when the peer has closed or the connection failed,
    // nullopt when nothing came in time.
    std::optional<std::string> receive(std::chrono::milliseconds wait);
    // Sends all of bytes; false when the peer has gone.
    bool send(std::string_view bytes);
    void close();

  private:
    static constexpr uintptr_t none = ~uintptr_t{0};
    uintptr_t socket_ = none;
};

// Listens on 127.0.0.1 on a port of the system's choosing.
class TestListener {
  public:
    TestListener();
    ~TestListener();
    TestListener(const TestListener&) = delete;
    TestListener& operator=(const TestListener&) = delete;

    // False when the address could not be listened on.
    bool valid() const { return port_ > 0; }
    int port() const { return port_; }
    // The next connection, waiting at most wait; an invalid socket when none came.
    TestSocket accept(std::chrono::milliseconds wait);

  private:
    uintptr_t socket_ = ~uintptr_t{0};
    int port_ = -1;
};

// A port on 127.0.0.1 where nothing listens (bound once, then released).
int unusedLocalPort();

}  // namespace vorna::test
