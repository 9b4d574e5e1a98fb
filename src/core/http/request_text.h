#pragma once
// The wording of requests in failures and log lines, and the checks of a URL that come before
// any connection: shared by the local API client and the downloads, free of libcurl.
#include <cstdint>
#include <string>
#include <string_view>

namespace vorna::http {

// The URL without its query and fragment, for error texts and log lines.
std::string urlWithoutQuery(std::string_view url);

// "HTTP 401 Unauthorized": the status with its standard reason, or the number alone for a
// status without one.
std::string statusText(long status);

// "the answer is larger than <limit> bytes", the cause of a transfer cut off at its limit.
std::string tooLargeCause(uint64_t limit);

namespace detail {

// True for bytes below 0x20 and DEL: such a byte in a URL or a header would let a line break
// from a file split or end the request.
bool hasControlCharacter(std::string_view text);

// The URL as shown in failures: without its query (which carries the token), control
// characters written as \n, \r, \t or \xNN so a broken port file reads plainly in the log.
std::string shownUrl(std::string_view url);

// `METHOD "url-without-query": cause`.
std::string failureText(std::string_view method, std::string_view url, std::string_view cause);

// "http" or "https" in lower case, or empty when the URL has another or no scheme.
std::string webScheme(std::string_view url);

// Why url cannot be requested at all (a control character, a scheme other than http or
// https), or empty when it can.
std::string unusableUrlCause(std::string_view url);

}  // namespace detail
}  // namespace vorna::http
