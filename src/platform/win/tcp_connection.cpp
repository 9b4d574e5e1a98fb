// TCP connections through Winsock 2: a non-blocking socket waited on with select, which (unlike
// WSAPoll on Windows before 10 2004) also reports a connection that was refused.
#include "platform/tcp_connection.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>

#include "platform/pending_pieces.h"
#include "platform/win/text_conversion.h"

namespace vorna::platform {

namespace {

// Winsock codes are system error codes as well, so the same text lookup serves them. Only a
// refused connection gets a kind of its own.
std::unexpected<Error> socketFailure(int code) {
    return fail(win::systemErrorText(static_cast<DWORD>(code)),
                code == WSAECONNREFUSED ? ErrorKind::ConnectionRefused : ErrorKind::Other);
}

// Winsock is started once for the process and left running to its end.
Outcome startWinsock() {
    // The result of the single start is kept, so after a failure each later call reports the same
    // error without trying again.
    static std::once_flag once;
    static int started = 0;
    std::call_once(once, [] {
        WSADATA data;
        // WSAStartup returns its error code directly; WSAGetLastError cannot be relied on before a
        // successful start.
        started = ::WSAStartup(MAKEWORD(2, 2), &data);
    });
    if (started != 0)
        return fail("WSAStartup: " + win::systemErrorText(static_cast<DWORD>(started)));
    return {};
}

// What a socket is waited on for. Connect watches for writing as Write does, and for failure
// besides.
enum class Wait { Read, Write, Connect };

// select cannot wait on a stop as well: a wait that a stop may end looks at it this often.
constexpr long long stopLookMicroseconds = 100 * 1000;

// Waits until the socket is ready (or has an error the next call reports), the deadline passes
// or stop is requested.
Outcome waitFor(SOCKET socket, Wait wait, Deadline deadline, const std::stop_token& stop) {
    for (;;) {
        if (stop.stop_requested())
            return fail("stopped", ErrorKind::Stopped);
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= left.zero())
            return fail("timed out", ErrorKind::Timeout);
        // Rounded up: a wait rounded down to nothing would spin until the deadline.
        const auto micro = std::chrono::ceil<std::chrono::microseconds>(left).count();
        const long long capped = std::min<long long>(
            micro, stop.stop_possible() ? stopLookMicroseconds : 3600ll * 1000 * 1000);
        timeval limit{.tv_sec = static_cast<long>(capped / 1000000),
                      .tv_usec = static_cast<long>(capped % 1000000)};
        fd_set readable;
        fd_set writable;
        fd_set failed;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        if (wait == Wait::Read)
            FD_SET(socket, &readable);
        else
            FD_SET(socket, &writable);
        // A connection that fails is reported among the failed sockets, not the writable.
        if (wait == Wait::Connect)
            FD_SET(socket, &failed);
        const int ready = ::select(0, &readable, &writable, &failed, &limit);
        if (ready > 0)
            return {};
        if (ready == SOCKET_ERROR)
            return socketFailure(::WSAGetLastError());
    }
}

}  // namespace

Result<TcpConnection> TcpConnection::open(const TcpAddress& address, Deadline deadline,
                                          std::stop_token stop) {
    if (auto started = startWinsock(); !started)
        return std::unexpected(started.error());
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(address.port);
    std::memcpy(&v4.sin_addr, address.bytes.data(), address.bytes.size());
    const SOCKET socket = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                       WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET)
        return socketFailure(::WSAGetLastError());
    TcpConnection connection(static_cast<uintptr_t>(socket), std::move(stop));
    u_long nonBlocking = 1;
    if (::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0)
        return socketFailure(::WSAGetLastError());
    const BOOL noDelay = TRUE;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
                 sizeof noDelay);

    if (::connect(socket, reinterpret_cast<const sockaddr*>(&v4), sizeof v4) == 0)
        return connection;
    if (const int code = ::WSAGetLastError(); code != WSAEWOULDBLOCK)
        return socketFailure(code);
    if (auto ready = waitFor(socket, Wait::Connect, deadline, connection.stop_); !ready)
        return std::unexpected(ready.error());
    int error = 0;
    int errorLength = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &errorLength) !=
        0) {
        return socketFailure(::WSAGetLastError());
    }
    if (error != 0)
        return socketFailure(error);
    return connection;
}

void TcpConnection::close() {
    if (socket_ != noSocket)
        ::closesocket(static_cast<SOCKET>(socket_));
    // Forgetting the number makes a second close harmless; Windows may give the same number to a
    // new socket.
    socket_ = noSocket;
}

Outcome TcpConnection::sendAll(std::span<const std::string_view> pieces, Deadline deadline) {
    const auto socket = static_cast<SOCKET>(socket_);
    PendingPieces pending(pieces);
    while (!pending.done()) {
        std::string_view batch[8];
        const size_t count = pending.next(batch);
        WSABUF buffers[std::size(batch)];
        for (size_t i = 0; i < count; ++i) {
            // A piece beyond 4 GiB goes in parts: WSABUF lengths are 32 bits.
            buffers[i].len = static_cast<ULONG>(std::min<size_t>(batch[i].size(), 1u << 30));
            buffers[i].buf = const_cast<char*>(batch[i].data());
        }
        DWORD sent = 0;
        if (::WSASend(socket, buffers, static_cast<DWORD>(count), &sent, 0, nullptr, nullptr) ==
            SOCKET_ERROR) {
            const int code = ::WSAGetLastError();
            if (code != WSAEWOULDBLOCK)
                return socketFailure(code);
            if (auto ready = waitFor(socket, Wait::Write, deadline, stop_); !ready)
                return ready;
            continue;
        }
        pending.advance(sent);
    }
    return {};
}

Result<size_t> TcpConnection::receiveSome(char* into, size_t room, Deadline deadline) {
    const auto socket = static_cast<SOCKET>(socket_);
    const int most = static_cast<int>(std::min<size_t>(room, 1u << 30));
    for (;;) {
        const int received = ::recv(socket, into, most, 0);
        if (received != SOCKET_ERROR)
            return static_cast<size_t>(received);
        const int code = ::WSAGetLastError();
        if (code != WSAEWOULDBLOCK)
            return socketFailure(code);
        if (auto ready = waitFor(socket, Wait::Read, deadline, stop_); !ready)
            return std::unexpected(ready.error());
    }
}

}  // namespace vorna::platform
