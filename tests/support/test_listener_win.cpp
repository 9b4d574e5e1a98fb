// The test listener through Winsock 2.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <mutex>

#include "support/test_listener.h"

namespace vorna::test {

namespace {

// Winsock must be started before the first socket call. Both ways in, the listener's constructor
// and unusedLocalPort(), call this, and the once flag lets only the first do the work, from
// whichever thread.
void startWinsock() {
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
    });
}

// select() reports a closed connection as readable too, so receive() learns of the close instead
// of timing out. Its first argument is ignored on Windows.
bool waitReadable(SOCKET socket, std::chrono::milliseconds wait) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    // Whole seconds and the rest in microseconds: 1500 ms becomes 1 s and 500000 us, and 20 ms
    // becomes 0 s and 20000 us.
    timeval limit{.tv_sec = static_cast<long>(wait.count() / 1000),
                  .tv_usec = static_cast<long>(wait.count() % 1000 * 1000)};
    return ::select(0, &readable, nullptr, nullptr, &limit) > 0;
}

}  // namespace

// The handle is forgotten once closed, since Windows may give the same value to a later socket,
// which a second close would then hit.
void TestSocket::close() {
    if (socket_ != none)
        ::closesocket(static_cast<SOCKET>(socket_));
    socket_ = none;
}

std::optional<std::string> TestSocket::receive(std::chrono::milliseconds wait) {
    const auto socket = static_cast<SOCKET>(socket_);
    if (!waitReadable(socket, wait))
        return std::nullopt;
    char buffer[64 * 1024];
    const int received = ::recv(socket, buffer, sizeof buffer, 0);
    // A reset connection lands here and looks to the caller like an orderly close, where recv()
    // returns 0.
    if (received == SOCKET_ERROR)
        return std::string();
    return std::string(buffer, static_cast<size_t>(received));
}

bool TestSocket::send(std::string_view bytes) {
    const auto socket = static_cast<SOCKET>(socket_);
    while (!bytes.empty()) {
        // send() takes its length as an int, so at most 1 MiB (1 << 20 bytes) is offered at a
        // time; 3 MiB therefore needs at least three rounds.
        const int piece = static_cast<int>(std::min<size_t>(bytes.size(), 1 << 20));
        const int sent = ::send(socket, bytes.data(), piece, 0);
        if (sent == SOCKET_ERROR || sent == 0)
            return false;
        // Advances by what was really sent, which can be less than the piece offered.
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

TestListener::TestListener() {
    startWinsock();
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET)
        return;
    // SOCKET is an unsigned integer as wide as a pointer, so uintptr_t holds it without loss and
    // the header needs no Winsock types. From here the destructor owns the handle, even if binding
    // fails.
    socket_ = static_cast<uintptr_t>(socket);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    // Port 0 in the zeroed address lets the system choose; getsockname() must follow bind() to
    // learn the choice.
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(socket, 16) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    // The port arrives in network byte order. Setting it is what makes the listener valid.
    port_ = ntohs(address.sin_port);
}

TestListener::~TestListener() {
    if (socket_ != ~uintptr_t{0})
        ::closesocket(static_cast<SOCKET>(socket_));
}

TestSocket TestListener::accept(std::chrono::milliseconds wait) {
    const auto socket = static_cast<SOCKET>(socket_);
    // A failed listener is turned away before its handle reaches select().
    if (!valid() || !waitReadable(socket, wait))
        return TestSocket();
    const SOCKET accepted = ::accept(socket, nullptr, nullptr);
    // The client may have gone between select() and accept(); the caller then sees the same
    // invalid socket as after a timeout.
    if (accepted == INVALID_SOCKET)
        return TestSocket();
    const BOOL noDelay = TRUE;
    ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
                 sizeof noDelay);
    return TestSocket(static_cast<uintptr_t>(accepted));
}

int unusedLocalPort() {
    // A test may ask for a port before it has made any listener, so Winsock may not be running
    // yet.
    startWinsock();
    const SOCKET probe = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int length = sizeof address;
    int port = -1;
    // If either call fails, port keeps its -1, which is no valid port number.
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::closesocket(probe);
    return port;
}

}  // namespace vorna::test
