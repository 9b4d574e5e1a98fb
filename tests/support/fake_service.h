#pragma once
// An in-process fake of the ZeroTier One service's local API for tests.
//
// It listens on 127.0.0.1 on a free port from construction until destruction (or stop()),
// records every request it gets and answers as scripted:
//
//   test::FakeService fake;
//   fake.answer("GET", "/network", 200, test::fixtureText("networks-after-join.json"));
//   test::pointAt(ztCtrlInfo, fake);          // BaseURL and Token of the context
//   ASSERT_TRUE(ztCtrl(ReqNetworks));
//   EXPECT_EQ(fake.requests().at(0).query, "auth=" + test::FakeService::defaultToken);
//
// Answers are looked up by method and path (the path without the query, byte for byte as
// sent). Anything not scripted gets 404 with an empty body, as the real service does for an
// unknown path, except a POST or DELETE of "/network/<16 hex digits>", which gets 200 with
// "{}" as the real service answers a join, leave or setting. Every answer carries "Content-Type:
// application/json". The token is not checked unless requireToken() is called.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/service/context.h"

namespace vorna::test {

class LocalServer;

// One request as the fake received it.
struct RecordedRequest {
    std::string method;  // "GET", "POST", "DELETE", ...
    std::string path;    // without the query, not percent-decoded: "/network/8056c2e21c000001"
    std::string query;   // the raw text after "?", "" when there was none: "auth=tok"
    std::vector<std::pair<std::string, std::string>> headers;  // name and value, sorted by name
    std::string body;

    // The first value of a header (name compared without letter case), "" when absent.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

class FakeService {
  public:
    static inline const std::string defaultToken = "fake-service-token";

    FakeService();
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    // "http://127.0.0.1:<port>", without a trailing "/".
    std::string baseURL() const;
    int port() const;

    // From now on, method + path answers with this status and body (replacing an earlier
    // script of the same method and path).
    void answer(const std::string& method, const std::string& path, int status, std::string body);
    // Drops every script: everything answers 404 with an empty body again.
    void clearAnswers();

    // Requests whose query lacks "auth=<token>" and whose X-ZT1-Auth header is not the token
    // get 401 with "{}", as the real service answers a wrong token.
    void requireToken(std::string token);

    // Every request received so far, in the order the fake received them.
    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    void clearRequests();
    // Waits until at least count requests have arrived; false when the deadline passed.
    bool waitForRequests(size_t count,
                         std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;

    // While held, requests are recorded but their answers wait until release() (for tests
    // that check what happens while a request is in flight).
    void hold();
    void release();

    // Stops listening: later requests fail at connection, as with a stopped service.
    void stop();

  private:
    struct Scripted {
        int status = 200;
        std::string body;
    };

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::map<std::pair<std::string, std::string>, Scripted> answers_;
    std::vector<RecordedRequest> requests_;
    std::string requiredToken_;
    bool tokenRequired_ = false;
    bool held_ = false;
    std::unique_ptr<LocalServer> server_;
};

// Points the context at the fake: BaseURL = fake.baseURL(), Token = token.
inline void pointAt(SZtCtrl& context, const FakeService& fake,
                    const std::string& token = FakeService::defaultToken) {
    context.BaseURL = fake.baseURL();
    context.setToken(token);
}

// The content of tests/support/fixtures/<name> (answers captured from a real service);
// the test fails when the file cannot be read.
std::string fixtureText(std::string_view name);

}  // namespace vorna::test
