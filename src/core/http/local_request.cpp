// The local API profile: plain HTTP/1.1 to 127.0.0.1 on a fresh connection of our own, never
// through a proxy and never through a name lookup. The refresh loop sends three of these
// a second for as long as the program runs, so what can be kept from one request to the next
// (the request's head, the receive buffer) is kept for the next.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>

#include "base/reuse_pool.h"
#include "base/text.h"
#include "core/http/answer_parser.h"
#include "core/http/http_client.h"
#include "core/http/local_url.h"
#include "core/http/request_text.h"
#include "platform/tcp_connection.h"

namespace vorna::http {

namespace {

using detail::failureText;
using platform::Deadline;
using platform::TcpConnection;

// The methods the service's API and its simulator answer. (HEAD, whose answer would declare a
// body that never comes, is not among them.)
bool isServiceMethod(std::string_view method) {
    return method == "GET" || method == "POST" || method == "PUT" || method == "DELETE";
}

bool isHeaderName(std::string_view name) {
    if (name.empty())
        return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f || c == ':' || c == ';')
            return false;
    }
    return true;
}

// The fields that frame the request are written by the client alone.
bool isClientsOwnField(std::string_view name) {
    constexpr std::string_view own[] = {"host", "connection", "content-length", "transfer-encoding",
                                        "expect"};
    return std::any_of(std::begin(own), std::end(own), [name](std::string_view field) {
        return equalsIgnoringAsciiCase(name, field);
    });
}

// Methods that give the content a meaning: sent without a body, they still say so.
bool expectsContent(std::string_view method) {
    return method == "POST" || method == "PUT";
}

// One byte more than the longest line the answer parser accepts: a full buffer always moves it
// on or is refused.
constexpr size_t receiveBufferSize = answerHeadLimit + 1;

struct RequestBuffers {
    std::string head;
    std::unique_ptr<char[]> received = std::make_unique_for_overwrite<char[]>(receiveBufferSize);
};

void writeHead(std::string& head, const Request& request, const LocalUrl& url) {
    head.clear();
    head += request.method;
    head += ' ';
    head += url.target.empty() ? "/" : url.target;
    head += " HTTP/1.1\r\nHost: ";
    head += url.authority;
    // The service stalls answers on kept-alive connections: each request has its own.
    head += "\r\nConnection: close\r\n";
    for (const auto& [name, value] : request.headers) {
        head += name;
        head += value.empty() ? ":" : ": ";
        head += value;
        head += "\r\n";
    }
    if (request.body || expectsContent(request.method)) {
        char digits[24];
        const size_t length = request.body ? request.body->size() : 0;
        const auto written = std::to_chars(digits, digits + sizeof digits, length);
        head += "Content-Length: ";
        head.append(digits, written.ptr);
        head += "\r\n";
    }
    head += "\r\n";
}

// Receives the answer into parser: the head and any framed body through the buffer, a plain
// body straight into the body's string.
Outcome receiveAnswer(TcpConnection& connection, AnswerParser& parser, char* buffer,
                      Deadline deadline) {
    size_t held = 0;  // bytes at the front of buffer that the parser has not used yet
    while (!parser.complete()) {
        if (const size_t room = held == 0 ? parser.directRoom() : 0; room > 0) {
            std::string& body = parser.body();
            const size_t before = body.size();
            Result<size_t> received = 0;
            // The room is within the body's capacity: nothing is moved or filled first.
            body.resize_and_overwrite(before + room, [&](char* data, size_t) {
                received = connection.receiveSome(data + before, room, deadline);
                return before + received.value_or(0);
            });
            if (!received)
                return std::unexpected(received.error());
            if (*received == 0)
                return parser.closed();
            parser.receivedIntoBody(*received);
            continue;
        }
        const auto received =
            connection.receiveSome(buffer + held, receiveBufferSize - held, deadline);
        if (!received)
            return std::unexpected(received.error());
        if (*received == 0)
            return parser.closed();
        held += *received;
        const auto used = parser.take(std::string_view(buffer, held));
        if (!used)
            return std::unexpected(used.error());
        held -= *used;
        std::memmove(buffer, buffer + *used, held);
    }
    return {};
}

}  // namespace

Result<Response> sendLocal(const Request& request, std::chrono::milliseconds timeLimit,
                           uint64_t maxAnswerBytes) {
    return sendLocal(request, LocalLimits{.deadline = std::chrono::steady_clock::now() + timeLimit,
                                          .maxAnswerBytes = maxAnswerBytes});
}

Result<Response> sendLocal(const Request& request, const LocalLimits& limits) {
    const Deadline deadline = limits.deadline;
    // What the exchange was given, for the message when it runs out.
    const auto timeLimit = std::chrono::ceil<std::chrono::milliseconds>(
        std::max(deadline - std::chrono::steady_clock::now(), Deadline::duration::zero()));
    const uint64_t maxAnswerBytes = limits.maxAnswerBytes;
    const auto failWith = [&request](std::string_view cause, ErrorKind kind = ErrorKind::Other) {
        return fail(failureText(request.method, request.url, cause), kind);
    };
    // A failure of one step of the exchange; running out of time is said the same in each.
    const auto stepFailed = [&](std::string_view step, std::string_view waiting,
                                const Error& error) {
        if (error.kind == ErrorKind::Timeout) {
            return failWith("timed out after " + std::to_string(timeLimit.count()) + " ms " +
                                std::string(waiting),
                            ErrorKind::Timeout);
        }
        if (error.kind == ErrorKind::Stopped)
            return failWith("stopped", ErrorKind::Stopped);
        return failWith(std::string(step) + ": " + error.text, error.kind);
    };

    // Everything that could change what is sent is checked before a connection is made.
    if (!isServiceMethod(request.method))
        return failWith("unsupported method");
    const auto url = parseLocalUrl(request.url);
    if (!url)
        return failWith(url.error().text);
    for (const auto& [name, value] : request.headers) {
        if (!isHeaderName(name))
            return failWith("invalid header name");
        if (detail::hasControlCharacter(value))
            return failWith("invalid control character in header " + name);
        if (isClientsOwnField(name))
            return failWith("header " + name + " is written by the client itself");
    }
    const auto buffers = ReusePool<RequestBuffers>::shared().borrow();
    writeHead(buffers->head, request, *url);
    if (limits.stop.stop_requested())
        return failWith("stopped", ErrorKind::Stopped);
    if (timeLimit.count() == 0)
        return failWith("no time left to connect", ErrorKind::Timeout);

    auto connection = TcpConnection::open(url->address, deadline, limits.stop);
    if (!connection) {
        const std::string address(url->authority);
        return stepFailed("connect " + address, "connecting to " + address, connection.error());
    }
    const std::string_view pieces[] = {buffers->head,
                                       request.body ? std::string_view(*request.body) : ""};
    if (auto sent = connection->sendAll(pieces, deadline); !sent)
        return stepFailed("send the request", "sending the request", sent.error());

    AnswerParser parser(maxAnswerBytes);
    if (auto received = receiveAnswer(*connection, parser, buffers->received.get(), deadline);
        !received) {
        const Error& error = received.error();
        if (error.kind == ErrorKind::BadAnswer || error.kind == ErrorKind::TooLarge)
            return failWith(error.text, error.kind);
        return stepFailed("receive the answer", "waiting for the answer", error);
    }
    Response response{.status = parser.status(), .body = std::move(parser.body())};
    // The spare bytes are written once, so a parser reading ahead reads blanks, not leftovers.
    const size_t size = response.body.size();
    response.body.resize(size + answerSpareBytes, ' ');
    response.body.resize(size);
    return response;
}

}  // namespace vorna::http
