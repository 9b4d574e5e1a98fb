// sendLocal against a scripted server on the loopback address: the exact bytes of the request,
// answers in pieces, broken and endless answers, and every way the exchange fails. These run
// on every system, the socket layer of each included.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/http/http_client.h"
#include "support/scripted_server.h"
#include "support/test_listener.h"

namespace vorna::http {
namespace {

using namespace std::chrono_literals;
using test::ScriptedAnswer;
using test::ScriptedServer;

// For tests that look at the request and need only some complete answer: two declared bytes, "ok".
const ScriptedAnswer okAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}};

// Pins the order on the wire: request line, Host, Connection, the caller's headers, then
// Content-Length and the body. The server keeps the raw bytes, so a change in spacing or order
// shows up here.
TEST(LocalExchange, WritesTheRequestExactly) {
    ScriptedServer server(okAnswer);
    ASSERT_TRUE(server.listening());
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
    const std::string json = "Content-Type: application/json\r\n";
    struct Case {
        Request request;
        std::string sent;
    };
    // A body is counted, as with the 17 bytes of {"allowDNS":true}. A POST without one still says
    // Content-Length: 0, while GET and DELETE without one send no length at all. A URL without a
    // path asks for "/", and an empty header value leaves no blank after its colon.
    const Case cases[] = {
        {{"GET",
          server.url("/status?auth=t0k"),
          std::nullopt,
          {{"Content-Type", "application/json"}}},
         "GET /status?auth=t0k HTTP/1.1\r\n" + host + "Connection: close\r\n" + json + "\r\n"},
        {{"POST",
          server.url("/network/8056c2e21c000001?auth=t"),
          "{\"allowDNS\":true}",
          {{"Content-Type", "application/json"}}},
         "POST /network/8056c2e21c000001?auth=t HTTP/1.1\r\n" + host + "Connection: close\r\n" +
             json + "Content-Length: 17\r\n\r\n{\"allowDNS\":true}"},
        {{"POST", server.url("/network/8056c2e21c000001"), std::nullopt, {}},
         "POST /network/8056c2e21c000001 HTTP/1.1\r\n" + host +
             "Connection: close\r\nContent-Length: 0\r\n\r\n"},
        {{"PUT", server.url("/zt-sim/network/8056c2e21c000001/status"), "OK", {}},
         "PUT /zt-sim/network/8056c2e21c000001/status HTTP/1.1\r\n" + host +
             "Connection: close\r\nContent-Length: 2\r\n\r\nOK"},
        {{"DELETE", server.url("/network/8056c2e21c000001?auth=t"), std::nullopt, {}},
         "DELETE /network/8056c2e21c000001?auth=t HTTP/1.1\r\n" + host +
             "Connection: close\r\n\r\n"},
        {{"GET", server.url(), std::nullopt, {{"X-ZT1-Auth", "t0k"}, {"X-Empty", ""}}},
         "GET / HTTP/1.1\r\n" + host + "Connection: close\r\nX-ZT1-Auth: t0k\r\nX-Empty:\r\n\r\n"},
    };
    for (const auto& c : cases) {
        const auto response = sendLocal(c.request);
        ASSERT_TRUE(response) << response.error().text;
        EXPECT_EQ(response->status, 200);
        EXPECT_EQ(response->body, "ok");
    }
    // The calls run one after another, so the recorded requests are in the order of the cases. The
    // size is asserted first, because the loop uses the same index for both lists.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(requests[i], cases[i].sent);
}

// The pieces break at awkward places, within the status line, a header name or a line end, so a
// reader that expects whole lines from one read fails.
TEST(LocalExchange, ReadsAnswersThatArriveInPieces) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        long status;
        std::string body;
    };
    // The extra 17 bytes keep the size, 3145745, off a round number, so the end of the body does
    // not fall on the edge of a buffer of the usual power-of-two sizes.
    const std::string large(3 * 1024 * 1024 + 17, 'p');
    // In the chunked case 3 announces "abc" and 4 announces "defg", with the extension ;x=y to be
    // skipped, which gives seven bytes. The interim 100 answer must be passed over, and a 401
    // counts as an answer, not as an error.
    const Case cases[] = {
        {"a head split anywhere",
         {{"HT", "TP/1.1 2", "01 Created\r", "\nContent-Len", "gth: 4\r\n", "\r", "\nbo", "dy"}},
         201,
         "body"},
        {"chunks split anywhere",
         {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3", "\r\nabc\r", "\n4;x=y\r\nde",
           "fg", "\r\n0\r\n", "\r\n"}},
         200,
         "abcdefg"},
        {"a body until the close",
         {{"HTTP/1.0 200 OK\r\n\r\nfirst ", "second"}},
         200,
         "first second"},
        {"an interim answer first",
         {{"HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}},
         200,
         "ok"},
        {"a large declared body",
         {{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(large.size()) + "\r\n\r\n" +
               large.substr(0, 1000),
           large.substr(1000)}},
         200,
         large},
        {"a large body until the close", {{"HTTP/1.1 200 OK\r\n\r\n", large}}, 200, large},
        {"an error status",
         {{"HTTP/1.1 401 Unauthorized\r\nContent-Length: 2\r\n\r\n{}"}},
         401,
         "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.answer);
        const auto response = sendLocal(Request{"GET", server.url("/peer"), std::nullopt, {}});
        ASSERT_TRUE(response) << response.error().text;
        EXPECT_EQ(response->status, c.status);
        EXPECT_EQ(response->body.size(), c.body.size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes; the sizes above
        // give the first clue.
        EXPECT_TRUE(response->body == c.body);
        // Room for a JSON parser that reads ahead, whatever framed the body, and blanks in it.
        ASSERT_GE(spareBytes(*response), answerSpareBytes);
        // The first byte after the body is the string's terminating null and the others are
        // blanks; replace() builds the same from a row of blanks. These bytes lie past the body's
        // size, so the check of the spare room has to come first.
        EXPECT_EQ(std::string(response->body.data() + response->body.size(), answerSpareBytes),
                  std::string(answerSpareBytes, ' ').replace(0, 1, 1, '\0'));
    }
}

// Four MiB is more than one write to a socket can be expected to take, so this needs a sender that
// carries on after a partial write.
TEST(LocalExchange, SendsALargeBodyWhole) {
    ScriptedServer server(okAnswer);
    std::string body(4 * 1024 * 1024, 'b');
    // Puts a changing letter at every 4093rd byte, for example 'a' at 0, 'l' at 4093 and 'w' at
    // 8186. In a body of equal bytes a block sent twice in place of another would go unnoticed.
    for (size_t i = 0; i < body.size(); i += 4093)
        body[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(sendLocal(Request{"POST", server.url("/network"), body, {}}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_GE(requests[0].size(), body.size());
    // The blank line is part of the expected end, so nothing may stand between the head and the
    // first byte of the body.
    EXPECT_TRUE(requests[0].ends_with("Content-Length: 4194304\r\n\r\n" + body));
}

// These answers end too soon or are not HTTP, and the text says how far they got: "four" is 4 of
// the 10 declared bytes, and the chunk announces 5 but brings 3. The query is left out of the URL
// in each error.
TEST(LocalExchange, ABrokenAnswerIsABadAnswerNamingTheRequest) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        std::string cause;
    };
    const Case cases[] = {
        {"not HTTP",
         {{"SSH-2.0-OpenSSH_9.2\r\n"}},
         "the answer does not start with an HTTP/1.0 or HTTP/1.1 status line"},
        {"closed without an answer", {{}}, "the connection closed without an answer"},
        {"closed in the body",
         {{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", "four"}},
         "the connection closed after 4 of the 10 bytes of the answer's body"},
        {"closed in the chunks",
         {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel"}},
         "the connection closed before the end of the chunked body"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.answer);
        const auto response =
            sendLocal(Request{"GET", server.url("/status?auth=secret"), std::nullopt, {}});
        ASSERT_FALSE(response);
        EXPECT_EQ(response.error().text, "GET \"" + server.url("/status") + "\": " + c.cause);
        EXPECT_EQ(response.error().kind, ErrorKind::BadAnswer);
    }
}

// The server keeps the connection open after its pieces, so the client has to end the exchange
// itself. TooLarge instead of Timeout shows that the size ended it and not the ten seconds.
TEST(LocalExchange, AnAnswerPastTheLimitIsCutOff) {
    const std::string endless(1024 * 1024, '[');
    // The limit has to hold for each way of framing a body. The chunk size 100000 is hexadecimal,
    // 1048576 bytes, the length of the filler. The last answer declares one byte more than 65536
    // and sends no body, so its head alone must be enough to refuse it.
    const ScriptedAnswer answers[] = {
        {{"HTTP/1.1 200 OK\r\n\r\n", endless}, true},
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "100000\r\n" + endless + "\r\n"},
         true},
        {{"HTTP/1.1 200 OK\r\nContent-Length: 65537\r\n\r\n"}, true},
    };
    for (const auto& answer : answers) {
        ScriptedServer server(answer);
        const auto response =
            sendLocal(Request{"GET", server.url("/peer"), std::nullopt, {}}, 10s, 65536);
        ASSERT_FALSE(response);
        EXPECT_EQ(response.error().kind, ErrorKind::TooLarge);
        EXPECT_EQ(response.error().text,
                  "GET \"" + server.url("/peer") + "\": the answer is larger than 65536 bytes");
    }
}

// The server falls silent before the head, within it and within the body, and the error is the
// same for all three. Holding the connection open is essential, as a close at these points would
// give BadAnswer instead.
TEST(LocalExchange, GivesUpAtTheTimeLimitOfTheWholeExchange) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
    };
    const Case cases[] = {
        {"no answer", {{}, true}},
        {"half a head", {{"HTTP/1.1 200 OK\r\n"}, true}},
        {"half a body", {{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nfour"}, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.answer);
        const auto response =
            sendLocal(Request{"GET", server.url("/status?auth=tok"), std::nullopt, {}}, 300ms);
        ASSERT_FALSE(response);
        EXPECT_EQ(response.error().text, "GET \"" + server.url("/status") +
                                             "\": timed out after 300 ms waiting for the answer");
        EXPECT_EQ(response.error().kind, ErrorKind::Timeout);
    }
}

TEST(LocalExchange, NothingListeningIsAConnectionRefused) {
    const std::string address = "127.0.0.1:" + std::to_string(test::unusedLocalPort());
    const std::string url = "http://" + address + "/network/8056c2e21c000001";
    const auto response =
        sendLocal(Request{"DELETE", url + "?auth=very-secret-token", std::nullopt, {}});
    ASSERT_FALSE(response);
    const std::string& text = response.error().text;
    EXPECT_TRUE(text.starts_with("DELETE \"" + url + "\": connect " + address + ": ")) << text;
    // Something must follow the prefix, the system's reason for the failure. Its wording differs
    // between systems, so only its presence is checked.
    EXPECT_GT(text.size(), ("DELETE \"" + url + "\": connect " + address + ": ").size());
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_EQ(response.error().kind, ErrorKind::ConnectionRefused);
}

// The server is really listening, so a request that got past the checks would be answered and
// recorded.
TEST(LocalExchange, RefusesBeforeConnectingWhatItWillNotSend) {
    ScriptedServer server(okAnswer);
    const std::string port = std::to_string(server.port());
    const std::string notLocal =
        "the URL is not http://127.0.0.1:<port>: the local API is plain HTTP on the loopback "
        "address";
    struct Case {
        Request request;
        std::string cause;
    };
    const Case cases[] = {
        {{"GET", "https://127.0.0.1:" + port + "/status", std::nullopt, {}}, notLocal},
        {{"GET", "http://localhost:" + port + "/status", std::nullopt, {}}, notLocal},
        {{"GET", "http://u:p@127.0.0.1:" + port + "/status", std::nullopt, {}}, notLocal},
        {{"GET", "http://127.0.0.1:" + port + "0000/status", std::nullopt, {}}, "invalid port"},
        {{"GET", "http://127.0.0.1:" + port + "@127.0.0.2/status", std::nullopt, {}},
         "invalid port"},
        {{"GET", server.url("/status#frag"), std::nullopt, {}}, "invalid fragment in URL"},
        {{"get", server.url("/status"), std::nullopt, {}}, "unsupported method"},
        {{"HEAD", server.url("/status"), std::nullopt, {}}, "unsupported method"},
        {{"GET", server.url("/status"), std::nullopt, {{"Bad Name", "x"}}}, "invalid header name"},
        {{"GET", server.url("/status"), std::nullopt, {{"X-A", "a\nb"}}},
         "invalid control character in header X-A"},
        {{"GET", server.url("/status"), std::nullopt, {{"host", "elsewhere"}}},
         "header host is written by the client itself"},
        {{"POST", server.url("/status"), "{}", {{"Content-Length", "100"}}},
         "header Content-Length is written by the client itself"},
        {{"POST", server.url("/status"), "{}", {{"Transfer-Encoding", "chunked"}}},
         "header Transfer-Encoding is written by the client itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.url);
        const auto response = sendLocal(c.request);
        ASSERT_FALSE(response);
        // The expected URL is cut the same way as in the client's errors, so the fragment case is
        // reported without its fragment.
        EXPECT_EQ(response.error().text,
                  c.request.method + " \"" + urlWithoutQuery(c.request.url) + "\": " + c.cause);
        EXPECT_EQ(response.error().kind, ErrorKind::Other);
    }
    // Checked once after the loop, which covers all the cases together.
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace vorna::http
