// What a TCP connection does alike on every system: owning its socket. Opening, sending,
// receiving and closing are in posix/ and win/.
#include "platform/tcp_connection.h"

#include <utility>

namespace vorna::platform {

TcpConnection::TcpConnection(TcpConnection&& other) noexcept
    : socket_(std::exchange(other.socket_, noSocket)), stop_(std::move(other.stop_)) {}

TcpConnection& TcpConnection::operator=(TcpConnection&& other) noexcept {
    if (this != &other) {
        close();
        socket_ = std::exchange(other.socket_, noSocket);
        stop_ = std::move(other.stop_);
    }
    return *this;
}

TcpConnection::~TcpConnection() {
    close();
}

}  // namespace vorna::platform
