// The test listener through the POSIX socket calls.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/system_calls.h"
#include "support/test_listener.h"

namespace vorna::test {

namespace {

// poll() also reports a hang-up or an error, so a connection the peer has closed counts as
// readable and receive() gets to see its end.
bool waitReadable(int fd, std::chrono::milliseconds wait) {
    pollfd watched{.fd = fd, .events = POLLIN, .revents = 0};
    return platform::posix::retryOnInterrupt(
               [&] { return ::poll(&watched, 1, static_cast<int>(wait.count())); }) > 0;
}

}  // namespace

// Going back to none makes a second close harmless, such as the destructor's after an explicit one
// or after a move.
void TestSocket::close() {
    if (socket_ != none)
        ::close(static_cast<int>(socket_));
    socket_ = none;
}

std::optional<std::string> TestSocket::receive(std::chrono::milliseconds wait) {
    const int fd = static_cast<int>(socket_);
    if (!waitReadable(fd, wait))
        return std::nullopt;
    char buffer[64 * 1024];
    // An orderly close gives 0 bytes and so an empty string from the last line, the same answer as
    // the failure below.
    const ssize_t received =
        platform::posix::retryOnInterrupt([&] { return ::recv(fd, buffer, sizeof buffer, 0); });
    if (received < 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(received));
}

// The kernel may take only part of the bytes, so what it took is cut off the front until nothing
// is left. Empty input sends nothing and succeeds.
bool TestSocket::send(std::string_view bytes) {
    const int fd = static_cast<int>(socket_);
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, writing to a peer that has gone would raise SIGPIPE and by default
        // end the whole test process.
        const ssize_t sent = platform::posix::retryOnInterrupt(
            [&] { return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); });
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

// port_ is set only after every step has succeeded, so valid() stays false after any failure.
TestListener::TestListener() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // Stored before binding, so that the destructor closes the descriptor even when a later step
    // fails.
    socket_ = static_cast<uintptr_t>(fd);
    // The zeroed port asks the system for a free one, which getsockname() then reads back into the
    // same structure.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    port_ = ntohs(address.sin_port);
}

TestListener::~TestListener() {
    if (socket_ != ~uintptr_t{0})
        ::close(static_cast<int>(socket_));
}

TestSocket TestListener::accept(std::chrono::milliseconds wait) {
    const int fd = static_cast<int>(socket_);
    // valid() is asked first, so a listener that failed to start returns at once instead of
    // waiting.
    if (!valid() || !waitReadable(fd, wait))
        return TestSocket();
    // Close-on-exec is set in the same call, leaving no moment in which a child started by another
    // thread could inherit the connection.
    const int accepted = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0)
        return TestSocket();
    const int noDelay = 1;
    ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    return TestSocket(static_cast<uintptr_t>(accepted));
}

// Binds without listening to learn a free port, or returns -1 when that fails. Nothing reserves
// the port once the probe is closed, so it should be used soon.
int unusedLocalPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = -1;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(probe);
    return port;
}

}  // namespace vorna::test
