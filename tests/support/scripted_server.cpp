/*
 * Takes loopback connections one at a time on its own thread, reads one whole request from each,
 * records it and plays the scripted pieces back. The thread shares requests_ with callers under
 * lock_, and watches stop_ between accepts, during pauses and while waiting for the client to
 * close.
 */
#include "support/scripted_server.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace vorna::test {

namespace {

using namespace std::chrono_literals;

// The length a request's head announces, 0 without one.
size_t announcedLength(std::string_view head) {
    std::string lower(head);
    for (char& c : lower)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    // The leading line break ties the match to the start of a header line, so "X-Content-Length:"
    // is not taken for it.
    const size_t field = lower.find("\r\ncontent-length:");
    if (field == std::string::npos)
        return 0;
    // 17 is the length of the text searched for; strtoull skips the blank and stops at the line's
    // end, so "Content-Length: 12" gives 12.
    return std::strtoull(lower.c_str() + field + 17, nullptr, 10);
}

}  // namespace

ScriptedServer::ScriptedServer(ScriptedAnswer answer) : answer_(std::move(answer)) {
    if (!listener_.valid())
        return;
    thread_ = std::thread([this] {
        while (!stop_) {
            TestSocket connection = listener_.accept(20ms);
            if (connection.valid())
                serve(connection);
        }
    });
}

ScriptedServer::~ScriptedServer() {
    // Set before joining, or the accept loop would never end. A read in progress can still hold
    // the join for up to its 5 s.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

std::string ScriptedServer::url(std::string_view pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port()) + std::string(pathAndQuery);
}

std::vector<std::string> ScriptedServer::requests() const {
    std::lock_guard guard(lock_);
    return requests_;
}

void ScriptedServer::serve(TestSocket& connection) {
    std::string request;
    for (;;) {
        // With the blank line found at 60 and a Content-Length of 5, the request is whole at 60 +
        // 4 + 5 = 69 bytes.
        const size_t headEnd = request.find("\r\n\r\n");
        if (headEnd != std::string::npos &&
            request.size() >= headEnd + 4 + announcedLength(request.substr(0, headEnd + 2))) {
            break;
        }
        const auto received = connection.receive(5s);
        if (!received || received->empty())
            return;  // the client gave up or never sent a whole request
        request += *received;
    }
    {
        // Recorded before the first piece goes out, so a client that has its answer finds its
        // request in requests().
        std::lock_guard guard(lock_);
        requests_.push_back(request);
    }
    for (const std::string& piece : answer_.pieces) {
        // In short steps, so that the server's end is never held up by a long drip.
        for (auto waited = 0ms; waited < answer_.pause && !stop_; waited += 2ms)
            std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(2ms, answer_.pause));
        if (stop_ || !connection.send(piece))
            return;
    }
    // Bytes that still arrive are dropped; a timeout gives nullopt and goes round again, and only
    // an empty string means the connection has ended.
    while (answer_.waitForClose && !stop_) {
        const auto received = connection.receive(20ms);
        if (received && received->empty())
            break;
    }
}

}  // namespace vorna::test
