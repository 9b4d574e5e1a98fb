/*
 * Runs download() against HTTP servers on the loopback address and checks what reaches its two
 * callbacks, what it returns and how its errors read. DownloadServer gives the fixed answers and
 * notes some of the requests; Collected supplies the head check and the body sink and keeps what
 * they were given. The Download fixture clears the proxy variables first, so that only the proxy
 * test is routed by them. Downloads that would not end by themselves go through HeldDownload,
 * which runs them on a second thread and can close the server under them.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <future>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "core/http/http_client.h"
#include "support/local_server.h"
#include "support/scoped_env.h"
#include "support/scripted_server.h"

namespace vorna::http {
namespace {

using test::LocalServer;

std::string packGzip(std::string_view text) {
    z_stream stream{};
    // Adding 16 to the 15 window bits makes zlib write a gzip header and trailer in place of its
    // own, which is the format that Content-Encoding: gzip names.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is an upper limit for the packed size, so the single deflate call with Z_FINISH
    // can take the whole input. The string is cut back to total_out afterwards.
    std::string packed(deflateBound(&stream, text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

// Collects what a download delivers.
struct Collected {
    std::vector<ResponseHead> heads;
    std::string body;
    int pieces = 0;
    bool answer = true;  // what the head check says

    // The returned function holds a pointer to this object, so the object must stay where it is
    // until the download has ended. With answer set to false it declines the body, but the head is
    // recorded all the same.
    HeadCheck check() {
        return [this](const ResponseHead& head) {
            heads.push_back(head);
            return answer;
        };
    }
    // Pieces are counted apart from the bytes, so a call with an empty piece would show too. A
    // test can then tell a sink that was not called from one that got nothing.
    BodySink sink() {
        return [this](std::string_view piece) -> Outcome {
            body += piece;
            ++pieces;
            return {};
        };
    }
};

// Serves a few fixed answers and records the targets it was asked for.
class DownloadServer {
  public:
    DownloadServer() {
        auto& routes = server_.routes();
        routes.Get("/plain", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("the planet file", "application/octet-stream");
        });
        routes.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "application/octet-stream");
        });
        routes.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 // The offset is the number of bytes sent so far: 0,
                                                 // 5 and 10 each send "piece", and 15 ends the body,
                                                 // which makes "piecepiecepiece" without a declared
                                                 // length.
                                                 if (offset < 3 * 5) {
                                                     sink.write("piece", 5);
                                                 } else {
                                                     sink.done();
                                                 }
                                                 return true;
                                             });
        });
        routes.Get("/gzip", [this](const httplib::Request& req, httplib::Response& res) {
            // The offered encodings are noted so that a test can check that the client asked for
            // gzip itself. This route packs its answer whatever was asked.
            remember("accept-encoding:" + req.get_header_value("Accept-Encoding"));
            res.set_header("Content-Encoding", "gzip");
            res.set_content(packGzip(std::string(5000, 'z')), "application/octet-stream");
        });
        routes.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(100, "application/octet-stream",
                                     [](size_t, size_t, httplib::DataSink& sink) {
                                         // Half of the 100 declared bytes are sent, so the client
                                         // can tell from the length that the body is incomplete.
                                         sink.write(std::string(50, 'c').data(), 50);
                                         return false;  // the connection ends here
                                     });
        });
        routes.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // The number in the path is how many redirects are still to come: /hop/2 leads to
            // /hop/1, then to /hop/0, which answers with a body. The pattern admits digits only,
            // so stoi has a number to read.
            const int left = std::stoi(req.matches[1]);
            if (left > 0) {
                // The query stands in for a credential in a redirect's target; the redirect test
                // looks for "hidden" in the error text.
                res.set_redirect("/hop/" + std::to_string(left - 1) + "?auth=hidden");
            } else {
                res.set_content("arrived", "application/octet-stream");
            }
        });
        routes.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        // httplib tries the patterns in the order they were added, so this one has to come last or
        // it would take the requests meant for the routes above. It echoes the target as received,
        // which shows whether the client sent a path or, as to a proxy, an absolute URL.
        routes.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            remember(req.target);
            res.set_content("via " + req.target, "application/octet-stream");
        });
        server_.start();
    }
    std::string url(std::string_view path) const { return server_.url(path); }
    // Returns a copy made under the lock, because the handlers add to the list on the server's
    // threads.
    std::vector<std::string> seen() const {
        std::lock_guard guard(lock_);
        return seen_;
    }

  private:
    void remember(std::string what) {
        std::lock_guard guard(lock_);
        seen_.push_back(std::move(what));
    }
    // Declared before server_, as is the list, so both are destroyed after the server whose
    // handlers use them.
    mutable std::mutex lock_;
    std::vector<std::string> seen_;
    LocalServer server_;
};

// Clears every proxy variable for the test's duration.
class Download : public ::testing::Test {
  protected:
    // The members are built before this body runs, so the server is already up; what matters is
    // that the variables are gone before a test's first download.
    Download() {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                 "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
            env.unset(name);
        }
    }
    test::ScopedEnv env;
    DownloadServer server;
    Collected got;
};

// Each case gets its own Collected, so the count of heads belongs to one download. /hop/10 uses up
// all ten permitted redirects and still reports a single head, that of the answer at /hop/0.
TEST_F(Download, DeliversBodiesWithTheFinalHeadFirst) {
    struct Case {
        const char* path;
        std::string body;
        // Empty when the answer carries no length, as with the chunked one; 0 is a declared length
        // like others.
        std::optional<uint64_t> declared;
        const char* encoding;
    };
    const Case cases[] = {
        {"/plain", "the planet file", 15, ""},
        {"/empty", "", 0, ""},
        {"/chunked", "piecepiecepiece", std::nullopt, ""},
        {"/hop/10", "arrived", 7, ""},
        {"/gzip", std::string(5000, 'z'), std::nullopt /* checked below */, "gzip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Collected one;
        const auto result = download(server.url(c.path), one.check(), one.sink());
        ASSERT_TRUE(result) << result.error().text;
        EXPECT_TRUE(result->bodyRead);
        EXPECT_EQ(result->head.status, 200);
        EXPECT_EQ(one.body, c.body);
        ASSERT_EQ(one.heads.size(), 1u) << "the head check runs once, for the final answer";
        EXPECT_EQ(one.heads[0].status, 200);
        EXPECT_EQ(one.heads[0].contentEncoding, c.encoding);
        if (std::string_view(c.path) == "/gzip") {
            // The declared length counts the packed bytes on the wire, while the sink got the 5000
            // unpacked ones. The two must not be compared with each other.
            EXPECT_EQ(one.heads[0].declaredLength, packGzip(std::string(5000, 'z')).size());
        } else {
            EXPECT_EQ(one.heads[0].declaredLength, c.declared);
        }
    }
    // Of the routes used here only /gzip notes anything, so a single entry also shows that no
    // request fell through to the catch-all.
    EXPECT_EQ(server.seen(), std::vector<std::string>{"accept-encoding:gzip"});
}

// Ten redirects lead from /hop/11 to /hop/1, whose answer is the eleventh. The head check must not
// see the redirects, so no head is recorded.
TEST_F(Download, TheEleventhRedirectInARowIsAnError) {
    const auto result = download(server.url("/hop/11"), got.check(), got.sink());
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().text.find("stopped after 10 redirects"), std::string::npos)
        << result.error().text;
    EXPECT_EQ(result.error().text.find("hidden"), std::string::npos) << result.error().text;
    EXPECT_TRUE(got.heads.empty());
    EXPECT_TRUE(got.body.empty());
}

// The error names the refused target, not the URL that was first asked for.
TEST_F(Download, ARedirectToAnotherSchemeIsRefused) {
    const auto result = download(server.url("/to-file"), got.check(), got.sink());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, "GET \"file:///etc/passwd\": unsupported protocol scheme");
    EXPECT_TRUE(got.body.empty());
}

// Declining is not a failure: the result holds the head, with the 15 bytes it declares, and
// bodyRead tells the caller that nothing was delivered.
TEST_F(Download, ADeclinedHeadLeavesTheBodyUnread) {
    got.answer = false;
    const auto result = download(server.url("/plain"), got.check(), got.sink());
    ASSERT_TRUE(result) << result.error().text;
    EXPECT_FALSE(result->bodyRead);
    EXPECT_EQ(result->head.declaredLength, 15u);
    EXPECT_EQ(got.heads.size(), 1u);
    EXPECT_EQ(got.pieces, 0);
}

TEST_F(Download, ABodyThatEndsEarlyIsAnError) {
    const auto result = download(server.url("/cut?auth=secret"), got.check(), got.sink());
    ASSERT_FALSE(result);
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // wording of the cause open.
    EXPECT_EQ(result.error().text.rfind("GET \"" + server.url("/cut") + "\": ", 0), 0u)
        << result.error().text;
    EXPECT_EQ(result.error().text.find("secret"), std::string::npos);
}

// The sink's own error comes back unchanged, without the GET and URL put before transport errors.
TEST_F(Download, ASinkErrorStopsTheTransferAndIsReturned) {
    const auto result = download(server.url("/chunked"), got.check(),
                                 [](std::string_view) -> Outcome { return fail("disk full"); });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, "disk full");
}

TEST_F(Download, AnUnreachableServerIsAnError) {
    const std::string url =
        "http://127.0.0.1:" + std::to_string(test::unusedLocalPort()) + "/planet";
    const auto result = download(url + "?auth=secret", got.check(), got.sink());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text.rfind("GET \"" + url + "\": ", 0), 0u) << result.error().text;
    EXPECT_EQ(result.error().text.find("secret"), std::string::npos);
    EXPECT_TRUE(got.heads.empty());
}

// A second DownloadServer plays the proxy: its catch-all answers requests for absolute URLs, so it
// needs no forwarding. The no_proxy cases set a proxy as well, since an exclusion proves nothing
// without one.
TEST_F(Download, TakesProxiesFromEitherSpellingPerScheme) {
    DownloadServer proxy;
    const std::string proxyUrl = proxy.url("");
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> variables;
        bool viaProxy;
    };
    const Case cases[] = {
        {"upper-case HTTP_PROXY", {{"HTTP_PROXY", proxyUrl}}, true},
        {"lower-case http_proxy", {{"http_proxy", proxyUrl}}, true},
        {"HTTPS_PROXY is for https only", {{"HTTPS_PROXY", proxyUrl}}, false},
        {"upper-case NO_PROXY", {{"HTTP_PROXY", proxyUrl}, {"NO_PROXY", "127.0.0.1"}}, false},
        {"lower-case no_proxy", {{"HTTP_PROXY", proxyUrl}, {"no_proxy", "127.0.0.1"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass only, because the next case must not start with this one's variables.
        test::ScopedEnv scoped;
        for (const auto& [name, value] : c.variables)
            scoped.set(name, value);
        // The proxy is shared by the cases and its list keeps growing, so use is judged by growth,
        // not by whether the list is empty.
        const size_t proxySeenBefore = proxy.seen().size();
        Collected one;
        const auto result = download(server.url("/direct"), one.check(), one.sink());
        ASSERT_TRUE(result) << result.error().text;
        const bool viaProxy = proxy.seen().size() > proxySeenBefore;
        EXPECT_EQ(viaProxy, c.viaProxy);
        // A proxy is asked with the absolute URL; the server itself with the path.
        EXPECT_EQ(one.body, c.viaProxy ? "via " + server.url("/direct") : "via /direct");
    }
}

// Servers that hold a download: a head and then nothing, or a byte now and then.
const test::ScriptedAnswer silentAfterHead{
    .pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n"}, .waitForClose = true};
test::ScriptedAnswer drip() {
    test::ScriptedAnswer answer{.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n"},
                                .waitForClose = true,
                                .pause = std::chrono::milliseconds(100)};
    // The head stays as the first piece and 999 single bytes follow. At 100 ms apart they outlast
    // the minute that HeldDownload allows, so the drip cannot end a download in time by running
    // out.
    answer.pieces.resize(1000, "x");  // 100 s of it
    return answer;
}

// Runs the download on a thread of its own and gives it up to a minute to end; one that does
// not is ended by closing the server, so a failing test does not hang.
struct HeldDownload {
    explicit HeldDownload(test::ScriptedAnswer answer)
        : server(std::in_place, std::move(answer)), url(server->url("/planet")) {}

    Result<DownloadResult> run(DownloadControl control) {
        // The task refers to control and to this object's members by reference. That holds because
        // run() does not return before get() has waited for the task.
        auto ended = std::async(std::launch::async,
                                [&] { return download(url, got.check(), got.sink(), control); });
        finishedInTime = ended.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
        if (!finishedInTime)
            server.reset();
        return ended.get();
    }

    // Optional so that run() can destroy the server early; the broken connection then lets a stuck
    // download return. It must stay above url, whose initialiser asks it for the address.
    std::optional<test::ScriptedServer> server;
    const std::string url;
    Collected got;
    bool finishedInTime = false;
};

// The dripping case matters because data keeps arriving: a stop noticed only during silence would
// pass the first case and fail this one.
TEST_F(Download, AStopEndsADownloadThatWaitsOrDrips) {
    for (const bool dripping : {false, true}) {
        SCOPED_TRACE(dripping ? "dripping" : "silent after its head");
        HeldDownload held(dripping ? drip() : silentAfterHead);
        std::stop_source stop;
        // Declared after the stop source, so it is joined before the source it refers to is
        // destroyed.
        std::jthread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            stop.request_stop();
        });
        const auto result = held.run({.stop = stop.get_token()});
        EXPECT_TRUE(held.finishedInTime);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, ErrorKind::Stopped);
        EXPECT_EQ(result.error().text, "GET \"" + held.url + "\": stopped");
    }
}

// Two seconds of silence after the head must end the transfer, long before the minute in run().
// The kind is Timeout, which tells this apart from a stop asked for by the caller.
TEST_F(Download, ATransferThatBringsNothingForTheStallLimitFails) {
    HeldDownload held(silentAfterHead);
    const auto result = held.run({.stallLimit = std::chrono::seconds(2)});
    EXPECT_TRUE(held.finishedInTime);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::Timeout);
    EXPECT_EQ(result.error().text,
              "GET \"" + held.url + "\": nothing arrived for 2 s: the server stopped sending");
    ASSERT_EQ(held.got.heads.size(), 1u);  // the head came, the body did not
}

}  // namespace
}  // namespace vorna::http
