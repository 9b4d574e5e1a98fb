/*
 * Drives ztCtrl, ztAnswerBody and ztCtrl_Update over loopback HTTP against fake servers, and
 * checks the requests sent, the errors returned, the log lines and the shared context ztCtrlInfo.
 * The fixture points that global at a fake service; a test then sets the answers, makes its calls
 * and compares the context with snapshots taken earlier. A reading request replaces its own part
 * of the context on success and leaves it alone on failure. The update asks for networks, status
 * and peers in that order, under one shared set of limits. Tests that need slow or oversized
 * answers redirect BaseURL to a server of their own.
 */
#include "core/service/local_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/service/context.h"
#include "support/fake_service.h"
#include "support/local_server.h"
#include "support/log_capture.h"
#include "support/scripted_server.h"

namespace vorna {
namespace {

using test::FakeService;
using test::fixtureText;

// Sixteen hex digits, the form that the kinds using an id insist on; anything else is refused
// before a request is sent.
constexpr const char* nwid = "8056c2e21c000001";
// A distinctive value, so that searching an error text or the log for it shows whether the token
// got in there.
const std::string token = "secret-token-5f3a";

// The context is a global that outlives a single test, so it is reset both before and after each
// one; otherwise one test would see the networks, status and peers of another.
class LocalApi : public ::testing::Test {
  protected:
    // Members are built before this body runs, so the fake already exists when the context is
    // pointed at it.
    LocalApi() {
        ztCtrlInfo.reset();
        test::pointAt(ztCtrlInfo, fake, token);
    }
    // The body runs before the members are destroyed, so the context is cleared while the fake
    // still exists.
    ~LocalApi() override { ztCtrlInfo.reset(); }

    // Fills the context through the fake with the captured answers.
    void fillContext() {
        fake.answer("GET", "/network", 200, fixtureText("networks-after-join.json"));
        fake.answer("GET", "/status", 200, fixtureText("status.json"));
        fake.answer("GET", "/peer", 200, fixtureText("peers.json"));
        // A fatal assertion leaves only this helper, not the test that called it, so the caller
        // still runs on after a failed fill.
        ASSERT_TRUE(ztCtrl(ReqNetworks));
        ASSERT_TRUE(ztCtrl(ReqStatus));
        ASSERT_TRUE(ztCtrl(ReqPeers));
        ASSERT_EQ(ztCtrlInfo.networks()->size(), 1u);
        // Forgets the three filling requests, so that a test counts and inspects only its own.
        fake.clearRequests();
    }

    FakeService fake;
    test::LogCapture log;
};

TEST_F(LocalApi, EveryKindSendsItsRequestByteForByte) {
    struct Case {
        ReqKind kind;
        bool flag;
        const char* method;
        std::string path;
        // No value means that no body is sent, which the check below tells by the missing
        // Content-Length header.
        std::optional<std::string> body;
    };
    const std::string byId = std::string("/network/") + nwid;
    const Case cases[] = {
        {ReqJoin, false, "POST", byId, "{}"},
        {ReqNetworks, false, "GET", "/network", std::nullopt},
        {ReqLeave, false, "DELETE", byId, std::nullopt},
        {ReqStatus, false, "GET", "/status", std::nullopt},
        {ReqPeers, false, "GET", "/peer", std::nullopt},
        {ReqAllowDNS, true, "POST", byId, "{\"allowDNS\":true}"},
        {ReqAllowDNS, false, "POST", byId, "{\"allowDNS\":false}"},
        {ReqAllowDefault, true, "POST", byId, "{\"allowDefault\":true}"},
        {ReqAllowDefault, false, "POST", byId, "{\"allowDefault\":false}"},
        {ReqAllowGlobal, true, "POST", byId, "{\"allowGlobal\":true}"},
        {ReqAllowGlobal, false, "POST", byId, "{\"allowGlobal\":false}"},
        {ReqAllowManaged, true, "POST", byId, "{\"allowManaged\":true}"},
        {ReqAllowManaged, false, "POST", byId, "{\"allowManaged\":false}"},
    };
    // One answer for each method and path serves several rows: the join and the eight setting
    // changes all POST to the same path, so only their bodies tell them apart.
    fake.answer("GET", "/network", 200, "[]");
    fake.answer("GET", "/status", 200, "{}");
    fake.answer("GET", "/peer", 200, "[]");
    fake.answer("POST", byId, 200, "{}");
    fake.answer("DELETE", byId, 200, "{}");
    for (const auto& c : cases) {
        const auto done = ztCtrl(c.kind, nwid, c.flag);
        // The streamed part is evaluated only when the expectation fails, so error() is not called
        // on a success.
        EXPECT_TRUE(done) << c.kind << ": " << done.error().text;
    }
    const auto requests = fake.requests();
    // The loop below pairs requests with cases by index, so a differing count has to end the test
    // first.
    ASSERT_EQ(requests.size(), std::size(cases));
    for (size_t i = 0; i < requests.size(); ++i) {
        const auto& c = cases[i];
        const auto& got = requests[i];
        SCOPED_TRACE(std::to_string(c.kind) + (c.flag ? " true" : " false"));
        EXPECT_EQ(got.method, c.method);
        EXPECT_EQ(got.path, c.path);
        // The token travels as the auth query parameter, with GET and DELETE as well as POST.
        EXPECT_EQ(got.query, "auth=" + token);
        // The content type is expected even on requests that carry no body.
        EXPECT_EQ(got.header("Content-Type"), "application/json");
        EXPECT_EQ(got.body, c.body.value_or(""));
        if (c.body) {
            // The length counts the bytes of the JSON text: {"allowDNS":true} gives 17.
            EXPECT_EQ(got.header("Content-Length"), std::to_string(c.body->size()));
        } else {
            EXPECT_FALSE(got.hasHeader("Content-Length"));
        }
    }
}

TEST_F(LocalApi, TheIdIsIgnoredByKindsThatDoNotUseIt) {
    fake.answer("GET", "/status", 200, "{}");
    // A kind that uses the id would refuse this one. Here it must neither fail the call nor reach
    // the path, and the flag is of no effect either.
    ASSERT_TRUE(ztCtrl(ReqStatus, "../anything?x", true));
    EXPECT_EQ(fake.requests().at(0).path, "/status");
}

TEST_F(LocalApi, ReadingKindsReplaceTheirPartOfTheContext) {
    fillContext();
    const auto networks = ztCtrlInfo.networks();
    EXPECT_EQ(networks->at(0).Id, nwid);
    EXPECT_EQ(networks->at(0).Status, "REQUESTING_CONFIGURATION");
    EXPECT_EQ(ztCtrlInfo.status()->Address, "0460938977");
    EXPECT_EQ(ztCtrlInfo.status()->Config.Settings.PrimaryPort, 9993);
    EXPECT_EQ(ztCtrlInfo.peers()->size(), 4u);

    // A later answer replaces the list whole; a reader's earlier snapshot stays as it was.
    fake.answer("GET", "/network", 200, "null");
    // A JSON null counts as an empty list and not as a decoding failure.
    ASSERT_TRUE(ztCtrl(ReqNetworks));
    EXPECT_TRUE(ztCtrlInfo.networks()->empty());
    EXPECT_EQ(networks->size(), 1u);
}

TEST_F(LocalApi, AnswerBodiesComeAsSentAndChangeNothing) {
    fillContext();
    const auto networks = ztCtrlInfo.networks();
    // The words after the closing bracket show that the body comes back byte for byte, not cut
    // where the JSON value ends.
    const std::string peersText = R"([{"address":"62f865ae71","latency":12}] and more)";
    fake.answer("GET", "/peer", 200, peersText);
    fake.answer("GET", "/network", 200, "not even json");
    const auto peers = ztAnswerBody(ReqPeers);
    ASSERT_TRUE(peers) << peers.error().text;
    EXPECT_EQ(*peers, peersText);
    EXPECT_EQ(ztAnswerBody(ReqNetworks), "not even json");
    EXPECT_EQ(ztCtrlInfo.networks(), networks);  // nothing decoded, nothing stored
    EXPECT_EQ(ztCtrlInfo.peers()->size(), 4u);

    // From here the fake wants a token other than the one in the context, so it answers 401.
    fake.requireToken("another-token");
    const auto refused = ztAnswerBody(ReqStatus);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().isHttpStatus(401));
    // The request carried the token in its query, so the error text must not quote the full
    // address.
    EXPECT_EQ(refused.error().text.find(token), std::string::npos);
    // Only the three reading kinds: nothing is sent for another.
    fake.clearRequests();
    // Leaving is a change and not a read, so the kind is turned down before any request goes out.
    EXPECT_FALSE(ztAnswerBody(ReqLeave));
    EXPECT_TRUE(fake.requests().empty());
}

TEST_F(LocalApi, AnswersAreTakenWhateverTheirTrailingBytes) {
    // Decoding stops at the end of the first JSON value, so the address is taken although the rest
    // of the body is not JSON. A body whose first value is broken still fails, as a later test
    // shows.
    fake.answer("GET", "/status", 200, R"({"address":"0460938977"} trailing {"x")");
    fake.answer("GET", "/peer", 200, R"([{"address":"62f865ae71","latency":12}]garbage)");
    fake.answer("POST", std::string("/network/") + nwid, 200, "not json at all");
    ASSERT_TRUE(ztCtrl(ReqStatus));
    ASSERT_TRUE(ztCtrl(ReqPeers));
    ASSERT_TRUE(ztCtrl(ReqJoin, nwid));  // the join's answer is not read
    EXPECT_EQ(ztCtrlInfo.status()->Address, "0460938977");
    EXPECT_EQ(ztCtrlInfo.peers()->at(0).Latency, 12);
}

TEST_F(LocalApi, ARefusedTokenIsAnErrorOfItsOwnThatChangesNothingAndIsNotLoggedByTheUpdate) {
    fillContext();
    // A copy of the contents, so the comparison after the loop would notice a changed field.
    const SZtStatus before = *ztCtrlInfo.status();
    fake.requireToken("another-token");
    // Covers two reading kinds and one that changes something: the refusal must look the same to
    // the caller whichever was asked.
    for (const ReqKind kind : {ReqNetworks, ReqStatus, ReqJoin}) {
        const auto refused = ztCtrl(kind, nwid);
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.error().isHttpStatus(401));
        EXPECT_NE(refused.error().text.find("HTTP 401 Unauthorized"), std::string::npos);
        EXPECT_EQ(refused.error().text.find(token), std::string::npos);
    }
    EXPECT_EQ(*ztCtrlInfo.status(), before);  // "{}" would have read as an empty status
    EXPECT_EQ(ztCtrlInfo.networks()->size(), 1u);

    test::LogCapture updateLog;
    EXPECT_TRUE(ztCtrl_Update().error().isHttpStatus(401));
    // Only the opening line is expected. The 401 goes back to the caller without an ERROR line,
    // unlike the connection and decoding failures tested further down.
    EXPECT_EQ(updateLog.levelsAndMessages(), std::vector<std::string>{"INFO\tztCtrl_Update()"});
}

TEST_F(LocalApi, AnErrorStatusIsAnErrorNamingItAndThePathAndChangesNothing) {
    fillContext();
    const auto networks = ztCtrlInfo.networks();
    const auto status = ztCtrlInfo.status();
    const auto peers = ztCtrlInfo.peers();
    const std::string joinPath = std::string("/network/") + nwid;
    // Several of the bodies would decode well, so in those rows only the status can cause the
    // failure. Were the body read first, the 500 for peers would replace the four peers with one.
    // For 418 and 302 the wanted text ends at the number; the other codes here bring their phrase
    // along.
    const struct {
        ReqKind kind;
        const char* method;
        std::string path;
        int code;
        std::string body;
        std::string want;
    } cases[] = {
        {ReqStatus, "GET", "/status", 401, "{}", "GET /status: HTTP 401 Unauthorized"},
        {ReqNetworks, "GET", "/network", 401, "[]", "GET /network: HTTP 401 Unauthorized"},
        {ReqPeers, "GET", "/peer", 500, R"([{"address":"62f865ae71"}])",
         "GET /peer: HTTP 500 Internal Server Error"},
        {ReqStatus, "GET", "/status", 404, "", "GET /status: HTTP 404 Not Found"},
        {ReqJoin, "POST", joinPath, 403, "{}", "POST " + joinPath + ": HTTP 403 Forbidden"},
        {ReqAllowDNS, "POST", joinPath, 418, "{}", "POST " + joinPath + ": HTTP 418"},
        {ReqLeave, "DELETE", joinPath, 404, "", "DELETE " + joinPath + ": HTTP 404 Not Found"},
        {ReqNetworks, "GET", "/network", 302, "[]", "GET /network: HTTP 302"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        // Set just before the call, because several rows share a method and path and the answer
        // from an earlier row would otherwise still apply.
        fake.answer(c.method, c.path, c.code, c.body);
        // The flag matters only to the ReqAllowDNS row; the other kinds in the table do not send
        // it.
        const auto done = ztCtrl(c.kind, nwid, true);
        ASSERT_FALSE(done.has_value());
        EXPECT_EQ(done.error().text, c.want);
        // The number is also kept apart from the text, so callers can test for a status without
        // parsing the message.
        EXPECT_TRUE(done.error().isHttpStatus(c.code));
        EXPECT_EQ(ztCtrlInfo.networks(), networks);
        EXPECT_EQ(ztCtrlInfo.status(), status);
        EXPECT_EQ(ztCtrlInfo.peers(), peers);
    }
    // Other successes are successes.
    fake.answer("DELETE", joinPath, 204, "");
    // 204 comes with an empty body, which a leave accepts because it has nothing to decode.
    EXPECT_TRUE(ztCtrl(ReqLeave, nwid).has_value());
}

TEST_F(LocalApi, AnAnswerDeclaredPastTheLimitIsRefusedUnread) {
    fillContext();
    const auto peers = ztCtrlInfo.peers();
    test::LocalServer server;
    // The limit is 67108864 bytes, that is 64 * 1024 * 1024, so the declared 100,000,000 is past
    // it while the bytes really sent are far below. Only a check of the declared length can give
    // TooLarge here.
    server.routes().Get("/peer", [](const httplib::Request&, httplib::Response& res) {
        // Declares 100 MB, sends a few bytes and stops.
        res.set_content_provider(100'000'000, "application/json",
                                 [](size_t, size_t, httplib::DataSink& sink) {
                                     sink.write("[{}", 3);
                                     // False makes httplib abandon the answer, so a client that
                                     // read on would meet a broken transfer instead of the limit.
                                     return false;
                                 });
    });
    server.start();
    // Only the address changes; the context filled from the fake stays, so the last line can tell
    // that the peers were kept.
    ztCtrlInfo.BaseURL = server.url();
    const auto done = ztCtrl(ReqPeers);
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().kind, ErrorKind::TooLarge);
    EXPECT_EQ(done.error().text,
              "GET \"" + server.url("/peer") + "\": the answer is larger than 67108864 bytes");
    EXPECT_EQ(ztCtrlInfo.peers(), peers);
}

// Each answer "null", which every reading kind takes, after a pause.
test::ScriptedAnswer answersAfter(std::chrono::milliseconds pause) {
    // The length 4 counts the body null. Closing the connection leaves each following request to
    // open a new one, so the pause applies to one answer at a time.
    return {.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nnull"},
            .pause = pause};
}

// The answers arrive after about 4, 8 and 12 seconds. The first two are in time and the third is
// not, so the shared limit has to lie between 8 and 12 seconds. A limit that started afresh with
// each request would let all three through.
TEST_F(LocalApi, TheCycleSharesOneTimeLimitAmongItsRequests) {
    // Each answer well within the time limit, the three together past it.
    test::ScriptedServer slow(answersAfter(std::chrono::seconds(4)));
    ztCtrlInfo.BaseURL = slow.url();
    const auto done = ztCtrl_Update();
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().kind, ErrorKind::Timeout);
    // The duration at the end of the message varies, so only the text before it is compared.
    EXPECT_TRUE(
        done.error().text.starts_with("GET \"" + slow.url("/peer") + "\": timed out after "))
        << done.error().text;
    // The third request was still sent, since time was left when the second answer came; it ran
    // out during the wait.
    EXPECT_EQ(slow.requests().size(), 3u);
    EXPECT_EQ(ztCtrlInfo.networks()->size(), 0u);  // the first two were stored
}

TEST_F(LocalApi, RequestsOfOneSetTakeTheTimeAndRoomLeft) {
    fake.answer("GET", "/network", 200, fixtureText("networks-after-join.json"));
    fake.answer("GET", "/status", 200, fixtureText("status.json"));
    const uint64_t networksSize = fixtureText("networks-after-join.json").size();
    const uint64_t statusSize = fixtureText("status.json").size();
    CycleLimits limits = CycleLimits::startingNow();
    // Room for both answers less one byte. The networks answer uses up its own size, which leaves
    // statusSize - 1, one byte too few for the status.
    limits.answerBytes = networksSize + statusSize - 1;
    ASSERT_TRUE(ztCtrl(ReqNetworks, {}, false, limits));
    // The call charges the caller's limits object, which is how successive requests come to share
    // one allowance.
    EXPECT_EQ(limits.answerBytes, statusSize - 1);
    const auto status = ztCtrl(ReqStatus, {}, false, limits);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().kind, ErrorKind::TooLarge);
    // The message names the room that was left for this request, not the allowance that the set
    // began with.
    EXPECT_EQ(status.error().text, "GET \"" + fake.baseURL() +
                                       "/status\": the answer is larger than " +
                                       std::to_string(statusSize - 1) + " bytes");

    // No time left: nothing is sent.
    fake.clearRequests();
    // New limits restore the room for answers, so the passed deadline is the only thing that can
    // fail the next call.
    limits = CycleLimits::startingNow();
    limits.deadline = std::chrono::steady_clock::now() - std::chrono::milliseconds(1);
    const auto late = ztCtrl(ReqStatus, {}, false, limits);
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().kind, ErrorKind::Timeout);
    EXPECT_EQ(fake.requestCount(), 0u);
}

TEST_F(LocalApi, AStopCutsACycleShortWhileItWaitsForTheService) {
    fake.answer("GET", "/network", 200, "[]");
    // While held, the fake takes the request in but does not answer, so the update is still
    // waiting when the stop arrives.
    fake.hold();
    std::stop_source stop;
    auto ended = std::async(std::launch::async, [&] { return ztCtrl_Update(stop.get_token()); });
    // Without this wait the stop could come before the first request, and the test would not
    // exercise cutting short a wait.
    ASSERT_TRUE(fake.waitForRequests(1));
    stop.request_stop();
    // The outcome is only noted here and checked after the release. If the stop had no effect, the
    // released answer lets the update finish, so get() below does not hang.
    const bool inTime = ended.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    fake.release();
    EXPECT_TRUE(inTime);
    const auto done = ended.get();
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().kind, ErrorKind::Stopped);
    EXPECT_EQ(fake.requestCount(), 1u);  // nothing more was asked
    // A stop is returned as an error of its own kind but is not logged as a failure.
    EXPECT_EQ(log.levelsAndMessages(), std::vector<std::string>{"INFO\tztCtrl_Update()"});
}

TEST_F(LocalApi, AnEmptyStatusObjectGivesAnAllZeroStatus) {
    fillContext();
    // An object without fields is a valid status. It replaces the filled one with default values
    // and does not keep the old ones for the fields it lacks.
    fake.answer("GET", "/status", 200, "{}");
    ASSERT_TRUE(ztCtrl(ReqStatus));
    EXPECT_EQ(*ztCtrlInfo.status(), SZtStatus{});
}

TEST_F(LocalApi, AnswersThatDoNotDecodeChangeNothing) {
    struct Case {
        const char* name;
        ReqKind kind;
        const char* path;
        std::string body;
    };
    // The rows fail at different points: the wrong container, a field of the wrong type, no text
    // at all, or text that is not JSON. The values -1 and 1.5 are valid JSON numbers, but the
    // clock takes no negative and the latency no fraction.
    const Case cases[] = {
        {"networks as an object", ReqNetworks, "/network", "{}"},
        {"mtu as a text", ReqNetworks, "/network", R"([{"id":"8056c2e21c000001","mtu":"2800"}])"},
        {"networks empty body", ReqNetworks, "/network", ""},
        {"networks not JSON", ReqNetworks, "/network", "<html>"},
        {"status as an array", ReqStatus, "/status", "[]"},
        {"status clock negative", ReqStatus, "/status", R"({"clock":-1})"},
        {"status empty body", ReqStatus, "/status", ""},
        {"peers as an object", ReqPeers, "/peer", "{}"},
        {"peer latency not whole", ReqPeers, "/peer", R"([{"latency":1.5}])"},
    };
    // The context has to hold something first, or an emptied part could not be told from one left
    // alone.
    fillContext();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto networks = ztCtrlInfo.networks();
        const auto status = ztCtrlInfo.status();
        const auto peers = ztCtrlInfo.peers();
        fake.answer("GET", c.path, 200, c.body);
        const auto done = ztCtrl(c.kind);
        ASSERT_FALSE(done);
        EXPECT_FALSE(done.error().text.empty());
        // All three parts are compared, not just the one asked for, so a failed answer cannot
        // disturb its neighbours unnoticed.
        EXPECT_EQ(ztCtrlInfo.networks(), networks);
        EXPECT_EQ(ztCtrlInfo.status(), status);
        EXPECT_EQ(ztCtrlInfo.peers(), peers);
    }
}

TEST_F(LocalApi, KindsThatUseAnIdRefuseAnythingButSixteenHexDigits) {
    // The second and third ids have 15 and 17 digits. The four after them are exactly 16
    // characters long, so a check of the length alone would let them through; the characters
    // themselves must be checked. Two of them would also change the request path if they were
    // pasted into it.
    const std::string refused[] = {
        "",
        "8056c2e21c00000",
        "8056c2e21c0000011",
        "8056c2e21c00000g",
        "../status?x=1234",
        "8056c2e21c00000\n",
        "8056c2e21c0/../1",
    };
    for (const ReqKind kind :
         {ReqJoin, ReqLeave, ReqAllowDNS, ReqAllowDefault, ReqAllowGlobal, ReqAllowManaged}) {
        for (const auto& id : refused) {
            const auto done = ztCtrl(kind, id, true);
            ASSERT_FALSE(done) << kind << " " << id;
            EXPECT_NE(done.error().text.find("invalid network id"), std::string::npos);
            // One of the ids ends in a line break, which must not appear raw in the message, or
            // one error would spread over two lines.
            EXPECT_EQ(done.error().text.find('\n'), std::string::npos);
        }
    }
    // Nothing reached the fake, so the id is checked before sending and not left to the service to
    // judge.
    EXPECT_EQ(fake.requestCount(), 0u);
    // Upper-case hex digits count as well.
    EXPECT_TRUE(isNetworkId("8056C2E21C000001"));
}

TEST_F(LocalApi, AControlCharacterInTheBaseUrlFailsEveryKindBeforeSending) {
    ztCtrlInfo.BaseURL = fake.baseURL() + "\n";
    // Walks the kinds as integers, which relies on ReqJoin having the lowest value,
    // ReqAllowManaged the highest, and no gaps between them. A new kind placed outside that range
    // would not be covered here.
    for (int kind = ReqJoin; kind <= ReqAllowManaged; ++kind) {
        const auto done = ztCtrl(static_cast<ReqKind>(kind), nwid, true);
        ASSERT_FALSE(done) << kind;
        // The message may quote the faulty address but not the query with the token.
        EXPECT_EQ(done.error().text.find(token), std::string::npos) << done.error().text;
    }
    EXPECT_EQ(fake.requestCount(), 0u);
}

TEST_F(LocalApi, APortFileThatIsNotANumberCannotRedirectTheToken) {
    // Cuts off the scheme and host, which leaves the digits of the port that the fake listens on.
    const std::string port = fake.baseURL().substr(std::string("http://127.0.0.1:").size());
    // Pasted behind the host, the first text would turn the real host and port into user
    // information and name another host. The second would push the request path into a fragment.
    // The last two leave a blank after the port or no port at all.
    for (const std::string& portText :
         {port + "@127.0.0.2/", port + "/x#", port + " ", std::string()}) {
        ztCtrlInfo.BaseURL = "http://127.0.0.1:" + portText;
        const auto done = ztCtrl(ReqNetworks);
        ASSERT_FALSE(done) << portText;
        EXPECT_NE(done.error().text.find("invalid"), std::string::npos) << done.error().text;
        EXPECT_EQ(done.error().text.find(token), std::string::npos);
    }
    // The first three texts begin with the fake's real port, so a lenient reading of the number
    // could have reached it; the count shows that none did.
    EXPECT_EQ(fake.requestCount(), 0u);
}

TEST_F(LocalApi, AStoppedServiceFailsAtConnectionAndChangesNothing) {
    fillContext();
    const auto networks = ztCtrlInfo.networks();
    const auto status = ztCtrlInfo.status();
    const auto peers = ztCtrlInfo.peers();
    // Stopped only after the context is filled, so there is something to lose and the address
    // still points where the service was.
    fake.stop();

    const auto done = ztCtrl_Update();
    ASSERT_FALSE(done);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The system's reason for the failure follows and is not fixed here.
    EXPECT_EQ(done.error().text.rfind("GET \"" + fake.baseURL() + "/network\": ", 0), 0u)
        << done.error().text;
    // A failed networks step is logged with a label before the error's text; the status step logs
    // the text alone, as the next test shows. The labels are compared letter by letter.
    EXPECT_EQ(
        log.levelsAndMessages(),
        (std::vector<std::string>{"INFO\tztCtrl_Update()",
                                  "ERROR\tztCtrl_Update->netwokGet->Err:" + done.error().text}));
    EXPECT_EQ(ztCtrlInfo.networks(), networks);
    EXPECT_EQ(ztCtrlInfo.status(), status);
    EXPECT_EQ(ztCtrlInfo.peers(), peers);

    // The flag is false here, but a missing service fails the kinds that send it in the same way
    // as the others.
    for (int kind = ReqJoin; kind <= ReqAllowManaged; ++kind) {
        const auto failed = ztCtrl(static_cast<ReqKind>(kind), nwid, false);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().text.find(token), std::string::npos) << failed.error().text;
    }
    // Checked last, so it covers what the update and the single requests have logged by then.
    EXPECT_FALSE(log.contains(token));
    EXPECT_FALSE(log.contains("auth="));
}

TEST_F(LocalApi, UpdateAsksInOrderAndStopsAtTheFirstFailure) {
    struct Case {
        const char* name;
        const char* networks;
        const char* status;
        std::vector<std::string> wantPaths;
        std::vector<std::string> wantLog;  // after "INFO\tztCtrl_Update()"; "<error>" stands
                                           // for the returned error's text
    };
    // An object is no list of networks and a list is no status, so each failing row breaks exactly
    // the step it is named after. The wanted paths then end with that step, since the later
    // requests must not be sent.
    const Case cases[] = {
        {"all three succeed", "[]", "{}", {"/network", "/status", "/peer"}, {}},
        {"networks fail",
         "{}",
         "{}",
         {"/network"},
         {"ERROR\tztCtrl_Update->netwokGet->Err:<error>"}},
        {"status fails", "[]", "[]", {"/network", "/status"}, {"ERROR\t<error>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A capture for each row, so that the lines of an earlier update are not counted again.
        test::LogCapture caseLog;
        fake.clearRequests();
        fake.answer("GET", "/network", 200, c.networks);
        fake.answer("GET", "/status", 200, c.status);
        fake.answer("GET", "/peer", 200, "[]");
        const auto done = ztCtrl_Update();
        // A row with no further log lines is one that has to succeed, so the table needs no
        // separate flag for that.
        EXPECT_EQ(bool(done), c.wantLog.empty());

        std::vector<std::string> paths;
        for (const auto& request : fake.requests())
            paths.push_back(request.path);
        EXPECT_EQ(paths, c.wantPaths);

        std::vector<std::string> wantLog{"INFO\tztCtrl_Update()"};
        // Taken by copy, because the placeholder is replaced in the line while the table itself is
        // const.
        for (std::string line : c.wantLog) {
            // The placeholder is seven characters long and may follow a label. Only those seven
            // are replaced, so the label before them is still compared.
            const size_t at = line.find("<error>");
            if (at != std::string::npos)
                line.replace(at, 7, done ? "" : done.error().text);
            wantLog.push_back(line);
        }
        EXPECT_EQ(caseLog.levelsAndMessages(), wantLog);
    }
    // Peers failing is the last step.
    test::LogCapture peersLog;
    fake.answer("GET", "/peer", 200, "{}");
    const auto done = ztCtrl_Update();
    ASSERT_FALSE(done);
    EXPECT_EQ(peersLog.levelsAndMessages(),
              (std::vector<std::string>{"INFO\tztCtrl_Update()", "ERROR\t" + done.error().text}));
}

}  // namespace
}  // namespace vorna
