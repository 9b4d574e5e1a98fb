/*
 * Sends requests with sendLocal to an httplib server on the loopback address and compares what the
 * server parsed with what was asked for. RecordingServer stores one Seen for each request, and the
 * tests read the list back once their calls have returned. Tests that need a slow or oversized
 * answer set up their own routes on a LocalServer instead. Apart from plain sending, the tests
 * cover separate connections, concurrent callers, proxy variables, refused input, and the limits
 * on time and size.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/http/http_client.h"
#include "support/local_server.h"
#include "support/scoped_env.h"

namespace vorna::http {
namespace {

using test::LocalServer;

// What the server saw of one request.
struct Seen {
    std::string method;
    std::string target;
    std::string body;
    std::string contentType;
    std::string contentLength;  // "-" when absent
    bool hasExpect = false;
    bool hasTransferEncoding = false;
    // The client's end of the connection. Two requests on one connection share it, which is how
    // reuse is detected.
    int remotePort = -1;
};

// A server that records every request and answers 200 "answer:" + method.
class RecordingServer {
  public:
    RecordingServer() {
        const auto record = [this](const httplib::Request& req, httplib::Response& res) {
            // Filled by position, so the order here has to follow the order of the fields in Seen.
            Seen seen{
                req.method,
                req.target,
                req.body,
                req.get_header_value("Content-Type"),
                req.has_header("Content-Length") ? req.get_header_value("Content-Length") : "-",
                req.has_header("Expect"),
                req.has_header("Transfer-Encoding"),
                req.remote_port};
            {
                // Handlers may run on several threads at once, so the list is guarded; the lock is
                // released before the answer is written.
                std::lock_guard guard(lock_);
                seen_.push_back(seen);
            }
            // An uncommon success status, so a test that reads 207 knows the value came from the
            // answer and was not assumed.
            res.status = 207;
            res.set_content("answer:" + req.method, "text/plain");
        };
        // One handler serves all three methods and paths, so what is recorded does not depend on
        // the route.
        server_.routes().Get(".*", record).Post(".*", record).Delete(".*", record);
        server_.start();
    }
    std::vector<Seen> seen() const {
        std::lock_guard guard(lock_);
        return seen_;
    }
    std::string url(std::string_view path) const { return server_.url(path); }
    int port() const { return server_.port(); }

  private:
    // Declared ahead of server_, together with the list, so that both outlive the server whose
    // handlers use them.
    mutable std::mutex lock_;
    std::vector<Seen> seen_;
    LocalServer server_;
};

const std::vector<std::pair<std::string, std::string>> jsonHeader{
    {"Content-Type", "application/json"}};

// A request without a body must carry no Content-Length at all, which the "-" from the recorder
// tells apart from an empty value. With a body it is the byte count, 22 for
// {"allowManaged":false}.
TEST(SendLocal, SendsMethodBodyAndHeadersExactly) {
    struct Case {
        const char* method;
        std::optional<std::string> body;
        const char* wantLength;
    };
    const Case cases[] = {
        {"GET", std::nullopt, "-"},
        {"POST", std::string("{}"), "2"},
        {"POST", std::string("{\"allowManaged\":false}"), "22"},
        {"DELETE", std::nullopt, "-"},
    };
    RecordingServer server;
    for (const auto& c : cases) {
        const auto response = sendLocal(Request{
            c.method, server.url("/network/8056c2e21c000001?auth=t0k"), c.body, jsonHeader});
        ASSERT_TRUE(response) << c.method << ": " << response.error().text;
        EXPECT_EQ(response->status, 207);
        EXPECT_EQ(response->body, std::string("answer:") + c.method);
    }
    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(cases[i].method);
        EXPECT_EQ(seen[i].method, cases[i].method);
        EXPECT_EQ(seen[i].target, "/network/8056c2e21c000001?auth=t0k");
        EXPECT_EQ(seen[i].body, cases[i].body.value_or(""));
        EXPECT_EQ(seen[i].contentType, "application/json");
        EXPECT_EQ(seen[i].contentLength, cases[i].wantLength);
        // With Expect a client may hold its body back for an interim answer, and with
        // Transfer-Encoding the length would not be declared, so neither header may be sent.
        EXPECT_FALSE(seen[i].hasExpect);
        EXPECT_FALSE(seen[i].hasTransferEncoding);
    }
}

TEST(SendLocal, OpensAFreshConnectionForEveryRequest) {
    RecordingServer server;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(sendLocal(Request{"GET", server.url("/status"), std::nullopt, jsonHeader}));
    }
    // A set drops duplicates, so four requests leave four ports only if no two of them shared a
    // connection.
    std::set<int> ports;
    for (const auto& seen : server.seen())
        ports.insert(seen.remotePort);
    EXPECT_EQ(ports.size(), 4u) << "a connection was reused";
}

// Short-lived threads, as a window's workers are, sending at the same time and ending: each
// request keeps its own head and answer, and a thread's end leaves nothing of the client's
// behind for the next one to trip over.
TEST(SendLocal, ThreadsThatSendAtOnceAndEndKeepTheirRequestsApart) {
    constexpr int rounds = 4;
    constexpr int threadsPerRound = 4;
    RecordingServer server;
    std::mutex lock;
    std::vector<std::string> failures;
    std::multiset<std::string> sent;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::thread> threads;
        for (int i = 0; i < threadsPerRound; ++i) {
            // The id, such as "2-3" for the last thread of the third round, goes into both the
            // path and the body, so a head paired with another request's body is noticed.
            const std::string id = std::to_string(round) + "-" + std::to_string(i);
            // The id is copied because it ends with this pass of the loop, while the thread may
            // still be running. The other variables outlive the threads, which are joined within
            // the round.
            threads.emplace_back([&, id] {
                const std::string body = "{\"from\":\"" + id + "\"}";
                const auto response =
                    sendLocal(Request{"POST", server.url("/network/" + id), body, jsonHeader});
                // Taken only after the request has finished; locking earlier would make the
                // threads send one at a time.
                std::lock_guard guard(lock);
                sent.insert("/network/" + id + " " + body);
                if (!response)
                    failures.push_back(id + ": " + response.error().text);
                else if (response->body != "answer:POST")
                    failures.push_back(id + " got " + response->body);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    // The threads only collect failures, and the main thread asserts once they have all been
    // joined.
    EXPECT_EQ(failures, std::vector<std::string>{});
    // Arrival order is not fixed, so the requests are compared as multisets. A lost request or one
    // sent twice still makes a difference.
    std::multiset<std::string> seen;
    for (const Seen& request : server.seen())
        seen.insert(request.target + " " + request.body);
    EXPECT_EQ(seen, sent);
}

// The proxy variables point to a second recording server, so a request that took the detour would
// be found there.
TEST(SendLocal, NeverGoesThroughAProxy) {
    RecordingServer proxy;
    RecordingServer service;
    test::ScopedEnv env;
    const std::string proxyUrl = proxy.url("");
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        env.set(name, proxyUrl);
    }
    // An exclusion for the loopback address left in the environment would keep requests off the
    // proxy by itself, and the test would pass without showing anything.
    env.unset("no_proxy").unset("NO_PROXY");

    ASSERT_TRUE(sendLocal(Request{"GET", service.url("/peer?auth=secret"), std::nullopt, {}}));
    EXPECT_EQ(service.seen().size(), 1u);
    // The message is evaluated only when the check fails, and then the list has an entry for at(0)
    // to return.
    EXPECT_TRUE(proxy.seen().empty()) << "the proxy saw " << proxy.seen().at(0).target;
}

TEST(SendLocal, ControlCharactersFailBeforeAnythingIsSent) {
    RecordingServer server;
    const std::string base = server.url("");
    struct Case {
        const char* name;
        Request request;
    };
    // A value read from a file often ends in a line break, which would otherwise split the request
    // line or start a new header. The breaks sit in the authority, in the query and in a header
    // value; the last case has a blank in the method.
    const Case cases[] = {
        {"line break from the port file",
         {"GET", base + "\n/network?auth=tok", std::nullopt, jsonHeader}},
        {"line break from the token file",
         {"POST", base + "/network/8056c2e21c000001?auth=tok\n", "{}", jsonHeader}},
        {"carriage return in a header",
         {"GET", base + "/status?auth=tok", std::nullopt, {{"X-Extra", "a\r\nInjected: 1"}}}},
        {"method that is not a token", {"GE T", base + "/status?auth=tok", std::nullopt, {}}},
    };
    for (const auto& c : cases) {
        const auto response = sendLocal(c.request);
        ASSERT_FALSE(response) << c.name;
        EXPECT_EQ(response.error().text.find("tok"), std::string::npos) << response.error().text;
    }
    EXPECT_TRUE(server.seen().empty());

    // The first case is sent again for its exact text: the line break is shown as a backslash and
    // an n, so the error stays on one line, and the query is gone.
    const auto broken = sendLocal(cases[0].request);
    EXPECT_EQ(broken.error().text,
              "GET \"" + base + "\\n/network\": invalid control character in URL");
    EXPECT_EQ(broken.error().kind, ErrorKind::Other);
}

TEST(SendLocal, TransportFailureNamesMethodAndUrlButNeverTheToken) {
    const std::string url =
        "http://127.0.0.1:" + std::to_string(test::unusedLocalPort()) + "/network/8056c2e21c000001";
    const auto response =
        sendLocal(Request{"DELETE", url + "?auth=very-secret-token", std::nullopt, jsonHeader});
    ASSERT_FALSE(response);
    const std::string& text = response.error().text;
    EXPECT_EQ(text.rfind("DELETE \"" + url + "\": ", 0), 0u) << text;
    EXPECT_EQ(text.find("very-secret-token"), std::string::npos) << text;
    // The parameter's name must be missing too, which shows that the whole query was cut and not
    // just the value masked.
    EXPECT_EQ(text.find("auth="), std::string::npos) << text;
    EXPECT_EQ(response.error().kind, ErrorKind::ConnectionRefused);
}

TEST(SendLocal, GivesUpAtTheTimeLimit) {
    std::mutex lock;
    std::condition_variable released;
    bool release = false;
    LocalServer server;
    server.routes().Get("/status", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock guard(lock);
        // Holds the answer back until the test lets go, so the 200 ms limit is sure to pass first,
        // however slow the machine is.
        released.wait(guard, [&] { return release; });
        res.set_content("{}", "application/json");
    });
    server.start();

    const auto response =
        sendLocal(Request{"GET", server.url("/status?auth=tok"), std::nullopt, {}},
                  std::chrono::milliseconds(200));
    {
        // This comes before the assertions because a failing ASSERT returns at once and would
        // leave the handler waiting while the server is being destroyed.
        std::lock_guard guard(lock);
        release = true;
    }
    released.notify_all();
    ASSERT_FALSE(response);
    EXPECT_NE(response.error().text.find("timed out"), std::string::npos) << response.error().text;
    EXPECT_EQ(response.error().kind, ErrorKind::Timeout);
}

// The cut is at whichever of ? and # comes first: in "a#f?x" the question mark belongs to the
// fragment, and both go.
TEST(UrlWithoutQuery, CutsQueryAndFragment) {
    EXPECT_EQ(urlWithoutQuery("http://h:1/a/b?auth=x#f"), "http://h:1/a/b");
    EXPECT_EQ(urlWithoutQuery("http://h:1/a#f?x"), "http://h:1/a");
    EXPECT_EQ(urlWithoutQuery("http://h:1/a"), "http://h:1/a");
}

TEST(LocalRequestLimit, AnAnswerThatNeverEndsIsCutOffAtTheLimit) {
    LocalServer server;
    server.routes().Get("/endless", [](const httplib::Request&, httplib::Response& res) {
        // The provider does not call done(), so the body has no end. Four pieces of 16 KiB make
        // exactly 65536 bytes and the fifth goes past the limit; once the client has closed, the
        // failed write ends the provider.
        res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
            const std::string piece(16 * 1024, '[');
            return sink.write(piece.data(), piece.size());
        });
    });
    server.routes().Get("/declared", [](const httplib::Request&, httplib::Response& res) {
        // Here the length is declared, 70000 bytes, so the excess can be known from the head.
        res.set_content(std::string(70000, ' '), "application/json");
    });
    server.routes().Get("/full", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(65536, ' '), "application/json");
    });
    server.start();
    for (const char* path : {"/endless", "/declared"}) {
        SCOPED_TRACE(path);
        const auto response =
            sendLocal(Request{"GET", server.url(path), std::nullopt, {}}, localApiTimeLimit, 65536);
        ASSERT_FALSE(response.has_value());
        EXPECT_EQ(response.error().kind, ErrorKind::TooLarge);
        EXPECT_EQ(response.error().text,
                  "GET \"" + server.url(path) + "\": the answer is larger than 65536 bytes");
    }
    // Exactly at the limit is still an answer.
    const auto full =
        sendLocal(Request{"GET", server.url("/full"), std::nullopt, {}}, localApiTimeLimit, 65536);
    ASSERT_TRUE(full.has_value()) << full.error().text;
    // With /full the body is exactly 65536 bytes, which fixes the limit as inclusive: only a byte
    // more is too large.
    EXPECT_EQ(full->body.size(), 65536u);
}

}  // namespace
}  // namespace vorna::http
