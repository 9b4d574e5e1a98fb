#pragma once
// A TCP connection to a numeric IPv4 address, every wait bounded by a deadline (part of the
// operating-system seam, platform.h, kept apart because only the local API client needs it).
//
// The socket is non-blocking underneath and waited on with the system's poll, never inherited
// by a child process, never raises SIGPIPE, and sends without Nagle's delay: a request goes out
// whole at once. The object closes it.
//
// Every wait also ends at once when the connection's stop is requested (the program is
// quitting), with an error of kind Stopped (text "stopped").
//
// Failures carry the system's description alone ("Connection refused"); the caller names the
// step and the address. Kinds: ConnectionRefused when nothing listens at the address, Timeout
// when the deadline passed first (text "timed out"), Stopped, Other for the rest.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stop_token>
#include <string_view>
#include <utility>

#include "base/error.h"

namespace vorna::platform {

struct TcpAddress {
    std::array<uint8_t, 4> bytes{};  // the IPv4 address, in network order
    uint16_t port = 0;
};

using Deadline = std::chrono::steady_clock::time_point;

class TcpConnection {
  public:
    // Connects to address; the connection is made by the deadline or not at all. stop ends
    // this and every later wait of the connection.
    static Result<TcpConnection> open(const TcpAddress& address, Deadline deadline,
                                      std::stop_token stop = {});

    TcpConnection(TcpConnection&& other) noexcept;
    TcpConnection& operator=(TcpConnection&& other) noexcept;
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;
    ~TcpConnection();

    // Sends the pieces one after the other, every byte of them, handing them to the system
    // together (one call unless its buffer fills).
    Outcome sendAll(std::span<const std::string_view> pieces, Deadline deadline);

    // Receives up to room bytes into into, waiting until some have arrived; 0 when the peer
    // has closed its side and everything it sent was received.
    Result<size_t> receiveSome(char* into, size_t room, Deadline deadline);

  private:
    static constexpr uintptr_t noSocket = ~uintptr_t{0};
    TcpConnection(uintptr_t socket, std::stop_token stop)
        : socket_(socket), stop_(std::move(stop)) {}
    void close();

    uintptr_t socket_ = noSocket;  // a file descriptor, or a Winsock SOCKET
    std::stop_token stop_;
};

}  // namespace vorna::platform
