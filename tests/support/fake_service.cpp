/*
 * Plays the service's HTTP interface: one handler records each request and picks its reply. A
 * missing token comes first and gives 401; then a scripted answer for the method and path counts,
 * then the rule for network changes, and what is left gets 404. Requests are recorded before their
 * reply goes out, so a test can use hold(), wait for a request with waitForRequests(), act while
 * it is pending and then call release(). Test and server threads share this state under lock_.
 */
#include "support/fake_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "support/local_server.h"

namespace vorna::test {

namespace {

// A join, leave or setting of a network by a well-formed id: the real service answers those
// with 200 whether or not it knows the network.
bool isNetworkChange(const std::string& method, const std::string& path) {
    constexpr std::string_view prefix = "/network/";
    // The prefix has 9 characters, so only a path of exactly 25 passes; one more "/" at the end is
    // enough to fail.
    if ((method != "POST" && method != "DELETE") || !path.starts_with(prefix) ||
        path.size() != prefix.size() + 16) {
        return false;
    }
    // The cast matters because isxdigit() is undefined for negative values, which a plain char can
    // hold.
    return std::all_of(path.begin() + static_cast<std::ptrdiff_t>(prefix.size()), path.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

bool queryHasToken(std::string_view query, std::string_view token) {
    // Pieces are compared whole, so "auth=abc" does not match the token "ab". Nothing is
    // percent-decoded: an escaped token does not match.
    const std::string wanted = "auth=" + std::string(token);
    size_t start = 0;
    while (start <= query.size()) {
        // min() turns "no further &" into the end of the query. In "a=1&auth=t" the pieces are 0
        // to 3 and 4 to 10; after the last one start is 11 and the loop ends.
        const size_t end = std::min(query.find('&', start), query.size());
        if (query.substr(start, end - start) == wanted)
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

// Gives the first match. A missing header and an empty one both give "", and hasHeader() tells
// them apart.
std::string RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameIgnoringCase(key, name))
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(std::string_view name) const {
    for (const auto& entry : headers) {
        if (sameIgnoringCase(entry.first, name))
            return true;
    }
    return false;
}

FakeService::FakeService() : server_(std::make_unique<LocalServer>()) {
    const auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest recorded;
        recorded.method = req.method;
        // The target still holds the query: "/network/x?auth=t" is split into "/network/x" and
        // "auth=t". Without a "?" substr() takes the whole target and query stays empty.
        const size_t queryStart = req.target.find('?');
        recorded.path = req.target.substr(0, queryStart);
        if (queryStart != std::string::npos)
            recorded.query = req.target.substr(queryStart + 1);
        for (const auto& [name, value] : req.headers) {
            // cpp-httplib adds these two about the connection itself.
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
                name == "LOCAL_PORT") {
                continue;
            }
            recorded.headers.emplace_back(name, value);
        }
        recorded.body = req.body;

        // A unique_lock, because the wait below has to give the lock up while it sleeps.
        std::unique_lock guard(lock_);
        // Either the query or the header may carry the token. hasHeader() is asked as well because
        // header() alone cannot tell a missing header from an empty one.
        const bool authorised =
            !tokenRequired_ || queryHasToken(recorded.query, requiredToken_) ||
            (recorded.hasHeader("X-ZT1-Auth") && recorded.header("X-ZT1-Auth") == requiredToken_);
        Scripted scripted{404, ""};
        if (!authorised) {
            scripted = Scripted{401, "{}"};
        } else if (auto it = answers_.find({recorded.method, recorded.path});
                   it != answers_.end()) {
            // Copied before the wait, so a call to answer() while the request is held does not
            // change its reply.
            scripted = it->second;
        } else if (isNetworkChange(recorded.method, recorded.path)) {
            scripted = Scripted{200, "{}"};
        }
        // Stored before the wait, so a held request already counts for waitForRequests(). Nothing
        // may read recorded after the move.
        requests_.push_back(std::move(recorded));
        changed_.notify_all();
        changed_.wait(guard, [this] { return !held_; });
        guard.unlock();

        res.status = scripted.status;
        res.set_content(scripted.body, "application/json");
    };
    // The routes are set before start(), so no request can arrive before its handler is there.
    auto& routes = server_->routes();
    routes.Get(".*", handle)
        .Post(".*", handle)
        .Put(".*", handle)
        .Patch(".*", handle)
        .Delete(".*", handle)
        .Options(".*", handle);
    server_->start();
}

FakeService::~FakeService() {
    // A handler that is still held has to be let go first, or it would stay blocked while the
    // server shuts down.
    release();
    stop();
}

std::string FakeService::baseURL() const {
    return server_->url();
}

int FakeService::port() const {
    return server_->port();
}

void FakeService::answer(const std::string& method, const std::string& path, int status,
                         std::string body) {
    std::lock_guard guard(lock_);
    answers_[{method, path}] = Scripted{status, std::move(body)};
}

void FakeService::clearAnswers() {
    std::lock_guard guard(lock_);
    answers_.clear();
}

void FakeService::requireToken(std::string token) {
    std::lock_guard guard(lock_);
    requiredToken_ = std::move(token);
    tokenRequired_ = true;
}

std::vector<RecordedRequest> FakeService::requests() const {
    std::lock_guard guard(lock_);
    return requests_;
}

size_t FakeService::requestCount() const {
    std::lock_guard guard(lock_);
    return requests_.size();
}

void FakeService::clearRequests() {
    std::lock_guard guard(lock_);
    requests_.clear();
}

bool FakeService::waitForRequests(size_t count, std::chrono::milliseconds deadline) const {
    std::unique_lock guard(lock_);
    // Counts the requests since the last clearRequests(), and returns at once if there are already
    // enough. The lock is free during the wait, so handlers can add theirs; at the deadline the
    // result is whether the count was reached.
    return changed_.wait_for(guard, deadline, [&] { return requests_.size() >= count; });
}

void FakeService::hold() {
    std::lock_guard guard(lock_);
    held_ = true;
}

void FakeService::release() {
    {
        std::lock_guard guard(lock_);
        held_ = false;
    }
    // Everyone has to be woken: several handlers may be held, and waitForRequests() waits on the
    // same condition, so a single wake-up could go to a thread that cannot use it.
    changed_.notify_all();
}

void FakeService::stop() {
    server_->stop();
}

std::string fixtureText(std::string_view name) {
    const std::string path = std::string(VORNA_FIXTURES_DIR) + "/" + std::string(name);
    // Binary mode keeps the line ends as they are in the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Marks the test as failed without leaving the function, since gtest's fatal checks cannot
        // be used where a value is returned. The caller goes on with an empty text.
        ADD_FAILURE() << "cannot read fixture " << path;
        return {};
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace vorna::test
