// TCP connections through the POSIX socket calls: a non-blocking socket waited on with poll.
#include "platform/tcp_connection.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>

#include "platform/pending_pieces.h"
#include "platform/posix/stop_wake.h"
#include "platform/posix/system_calls.h"

namespace vorna::platform {

namespace {

// Takes the code as a parameter because a failed connect may report it through SO_ERROR rather
// than errno.
std::unexpected<Error> systemFailure(int code) {
    return fail(errnoText(code),
                code == ECONNREFUSED ? ErrorKind::ConnectionRefused : ErrorKind::Other);
}

std::unexpected<Error> stopped() {
    return fail("stopped", ErrorKind::Stopped);
}

// Waits until the socket is ready for events (or has an error the next call reports), the
// deadline passes or stop is requested. An interrupted wait goes on with what is left of the
// time, so it keeps its own loop.
Outcome waitFor(int fd, short events, Deadline deadline, const std::stop_token& stop) {
    if (stop.stop_requested())
        return stopped();
    // A stop that may come wakes the poll through a pipe of this wait's own.
    posix::StopWake wake(stop);
    if (!wake.ready())
        return systemFailure(errno);
    for (;;) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= left.zero())
            return fail("timed out", ErrorKind::Timeout);
        // Rounded up: a wait rounded down to 0 ms would spin until the deadline.
        const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        pollfd watched[2] = {{.fd = fd, .events = events, .revents = 0},
                             {.fd = wake.fd(), .events = POLLIN, .revents = 0}};
        const int ready = ::poll(watched, wake.fd() >= 0 ? 2 : 1,
                                 static_cast<int>(std::min<long long>(milliseconds, INT_MAX)));
        if (stop.stop_requested())
            return stopped();
        if (ready > 0)
            return {};
        if (ready < 0 && errno != EINTR)
            return systemFailure(errno);
    }
}

}  // namespace

Result<TcpConnection> TcpConnection::open(const TcpAddress& address, Deadline deadline,
                                          std::stop_token stop) {
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(address.port);
    std::memcpy(&v4.sin_addr, address.bytes.data(), address.bytes.size());
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return systemFailure(errno);
    TcpConnection connection(static_cast<uintptr_t>(fd), std::move(stop));
    const int noDelay = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);

    if (::connect(fd, reinterpret_cast<const sockaddr*>(&v4), sizeof v4) == 0)
        return connection;
    // Interrupted, the connection goes on being made as if it were in progress.
    if (errno != EINPROGRESS && errno != EINTR)
        return systemFailure(errno);
    if (auto ready = waitFor(fd, POLLOUT, deadline, connection.stop_); !ready)
        return std::unexpected(ready.error());
    int error = 0;
    socklen_t errorLength = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0)
        return systemFailure(errno);
    if (error != 0)
        return systemFailure(error);
    return connection;
}

void TcpConnection::close() {
    if (socket_ != noSocket)
        ::close(static_cast<int>(socket_));
    // Marks the object as empty, so closing again, as the destructor does after a move, does
    // nothing.
    socket_ = noSocket;
}

Outcome TcpConnection::sendAll(std::span<const std::string_view> pieces, Deadline deadline) {
    const int fd = static_cast<int>(socket_);
    PendingPieces pending(pieces);
    while (!pending.done()) {
        std::string_view batch[8];
        const size_t count = pending.next(batch);
        iovec vectors[std::size(batch)];
        for (size_t i = 0; i < count; ++i)
            vectors[i] = {.iov_base = const_cast<char*>(batch[i].data()),
                          .iov_len = batch[i].size()};
        msghdr message{};
        message.msg_iov = vectors;
        message.msg_iovlen = count;
        // MSG_NOSIGNAL: a peer that has gone gives EPIPE here instead of ending the process.
        const ssize_t sent =
            posix::retryOnInterrupt([&] { return ::sendmsg(fd, &message, MSG_NOSIGNAL); });
        if (sent < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return systemFailure(errno);
            if (auto ready = waitFor(fd, POLLOUT, deadline, stop_); !ready)
                return ready;
            continue;
        }
        pending.advance(static_cast<size_t>(sent));
    }
    return {};
}

Result<size_t> TcpConnection::receiveSome(char* into, size_t room, Deadline deadline) {
    const int fd = static_cast<int>(socket_);
    for (;;) {
        const ssize_t received = posix::retryOnInterrupt([&] { return ::recv(fd, into, room, 0); });
        if (received >= 0)
            return static_cast<size_t>(received);
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return systemFailure(errno);
        if (auto ready = waitFor(fd, POLLIN, deadline, stop_); !ready)
            return std::unexpected(ready.error());
    }
}

}  // namespace vorna::platform
