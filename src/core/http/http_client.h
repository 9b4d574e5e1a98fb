#pragma once
// The program's HTTP client.
//
// Two profiles:
//  - the service's local API (sendLocal): plain HTTP/1.1 to 127.0.0.1 over a socket of its
//    own, without libcurl; a fresh connection per request (the service stalls kept-alive
//    replies on delayed acknowledgements), never a proxy (it would see the token), no
//    redirects, a 10 s limit on the whole exchange so a hung service cannot freeze the
//    refresh loop;
//  - downloads (download), through libcurl: GET, up to 10 redirects in a row, proxies from
//    HTTP_PROXY, HTTPS_PROXY and NO_PROXY (either spelling), gzip offered and unpacked,
//    certificates checked against the system's roots.
// Error texts name the method and the URL without its query, then the cause.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "core/http/request_text.h"

namespace vorna::http {

// The most a local-API answer may hold, and what one refresh cycle's three answers may hold
// together: more than twice the peer list of a service with 100,000 peers (28 MB), while even
// an answer made all of JSON punctuation, whose decoding needs four bytes of index per byte of
// text, keeps the program well under 600 MiB.
inline constexpr uint64_t localAnswerLimit = 64ull * 1024 * 1024;

struct Request {
    std::string method;  // "GET", "POST", "DELETE"
    std::string url;
    std::optional<std::string> body;                           // none: no body at all
    std::vector<std::pair<std::string, std::string>> headers;  // name, value
};

// The bytes the local client leaves after an answer's body, within the body's own buffer: a
// JSON parser that reads ahead of the text (simdjson reads 64 bytes past it) can then decode
// the answer where it lies instead of copying several MiB of peers first.
inline constexpr size_t answerSpareBytes = 64;

struct Response {
    long status = 0;
    std::string body;  // from sendLocal: at least answerSpareBytes of capacity after its size
};

// How many bytes past the end of response.body its buffer may be read.
inline size_t spareBytes(const Response& response) {
    return response.body.capacity() - response.body.size();
}

inline constexpr std::chrono::seconds localApiTimeLimit{10};

// One request to the service's local API, the whole exchange (connecting, sending, receiving)
// within timeLimit. Fails before connecting when the method is not one the service answers
// (GET, POST, PUT, DELETE), the URL is not "http://127.0.0.1:<port>/..." (local_url.h), or a
// header holds a control character or is one the client writes itself (Host, Connection,
// Content-Length, Transfer-Encoding, Expect).
// Kinds: ConnectionRefused, Timeout ("timed out after N ms ..."), BadAnswer for an answer that
// breaks HTTP/1.1 or ends early, TooLarge with tooLargeCause's text when the body would exceed
// maxAnswerBytes (a declared length is refused before its body), Other.
Result<Response> sendLocal(const Request& request,
                           std::chrono::milliseconds timeLimit = localApiTimeLimit,
                           uint64_t maxAnswerBytes = localAnswerLimit);

// What one request may take when it shares a budget with others (a refresh cycle's three).
struct LocalLimits {
    // The whole exchange is done by then; a deadline already past fails before connecting.
    std::chrono::steady_clock::time_point deadline;
    uint64_t maxAnswerBytes = localAnswerLimit;
    // A stop request ends the exchange at once (kind Stopped).
    std::stop_token stop{};
};
Result<Response> sendLocal(const Request& request, const LocalLimits& limits);

// What a download learns before its body.
struct ResponseHead {
    long status = 0;
    std::optional<uint64_t> declaredLength;  // Content-Length of the final answer, if any
    std::string contentEncoding;             // Content-Encoding of the final answer, if any
};

// Receives the unpacked body piece by piece; returning an error aborts the transfer with it.
using BodySink = std::function<Outcome(std::string_view piece)>;
// Decides from the head whether the body is wanted; false releases the answer unread.
using HeadCheck = std::function<bool(const ResponseHead& head)>;

struct DownloadResult {
    ResponseHead head;
    bool bodyRead = false;  // false when the head check declined the body
};

// A download has no time limit as a whole (a large file on a slow line takes what it takes),
// but one that brings no byte for this long fails, so a server that sends its head and then
// nothing cannot hold it for ever.
inline constexpr std::chrono::seconds downloadStallLimit{60};

// How a download may end before its answer does.
struct DownloadControl {
    // A stop request ends the transfer within about a second, with an error of kind Stopped.
    std::stop_token stop{};
    // Less than a byte a second over this long ends it with an error of kind Timeout.
    std::chrono::seconds stallLimit = downloadStallLimit;
};

// GET of url with the download profile. Transport failures (no connection, TLS, an 11th
// redirect, a body that ends early, a stall), a stop and sink errors are returned as errors.
Result<DownloadResult> download(std::string_view url, const HeadCheck& wantBody,
                                const BodySink& sink, const DownloadControl& control = {});

// The same through the given libcurl table (core/http/curl_api.h) instead of the program's:
// tests hand it one whose library is missing.
struct CurlApi;
Result<DownloadResult> downloadThrough(const Result<CurlApi>& curl, std::string_view url,
                                       const HeadCheck& wantBody, const BodySink& sink,
                                       const DownloadControl& control = {});

}  // namespace vorna::http
