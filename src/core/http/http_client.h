#pragma once
// The one HTTP client of the program, a thin layer over libcurl.
//
// Two profiles:
//  - the service's local API (sendLocal): a fresh connection per request (the service stalls
//    kept-alive replies on delayed acknowledgements), never a proxy (it would see the token),
//    no redirects, a 10 s limit so a hung service cannot freeze the refresh loop;
//  - downloads (download): GET, up to 10 redirects in a row, proxies from HTTP_PROXY,
//    HTTPS_PROXY and NO_PROXY (either spelling), gzip offered and unpacked, certificates
//    checked against the system's roots.
// Error texts name the method and the URL without its query, then the cause.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"

namespace vorna::http {

// The most a local-API answer may hold: far above the peer list of a service with 100,000
// peers, far below what would strain the machine when a broken service never stops sending.
inline constexpr uint64_t localAnswerLimit = 256ull * 1024 * 1024;

struct Request {
    std::string method;  // "GET", "POST", "DELETE"
    std::string url;
    std::optional<std::string> body;                           // none: no body at all
    std::vector<std::pair<std::string, std::string>> headers;  // name, value
};

struct Response {
    long status = 0;
    std::string body;
};

inline constexpr std::chrono::seconds localApiTimeLimit{10};

// One request to the service's local API. Fails before sending anything when the URL or a
// header holds a control character; fails with kind TooLarge, the transfer cut off, when the
// answer's body would exceed maxAnswerBytes.
Result<Response> sendLocal(const Request& request,
                           std::chrono::milliseconds timeLimit = localApiTimeLimit,
                           uint64_t maxAnswerBytes = localAnswerLimit);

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

// GET of url with the download profile. Transport failures (no connection, TLS, an 11th
// redirect, a body that ends early) and sink errors are returned as errors.
Result<DownloadResult> download(std::string_view url, const HeadCheck& wantBody,
                                const BodySink& sink);

// The same through the given libcurl table (core/http/curl_api.h) instead of the program's:
// tests hand it one whose library is missing.
struct CurlApi;
Result<DownloadResult> download(const Result<CurlApi>& curl, std::string_view url,
                                const HeadCheck& wantBody, const BodySink& sink);

// The URL without its query and fragment, for error texts and log lines.
std::string urlWithoutQuery(std::string_view url);

// "HTTP 401 Unauthorized": the status with its standard reason, or the number alone for a
// status without one.
std::string statusText(long status);

// "the answer is larger than <limit> bytes", the cause of a transfer cut off at its limit.
std::string tooLargeCause(uint64_t limit);

}  // namespace vorna::http
