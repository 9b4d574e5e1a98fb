#pragma once
// Pieces shared by the two profiles of the HTTP client: the libcurl handles, input checks and
// the wording of failures.
#include <curl/curl.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/error.h"

namespace vorna::http::detail {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// A new easy handle; libcurl's global state is set up once, on the first call, from whichever
// thread gets there first.
Result<EasyHandle> newEasyHandle();

// Appends one "Name: value" line; false when libcurl is out of memory.
bool appendHeader(HeaderList& list, const std::string& line);

// True for bytes below 0x20 and DEL: such a byte in a URL or a header would let a line break
// from a file split or end the request.
bool hasControlCharacter(std::string_view text);

// The URL as shown in failures: without its query (which carries the token), control
// characters written as \n, \r, \t or \xNN so a broken port file reads plainly in the log.
std::string shownUrl(std::string_view url);

// `METHOD "url-without-query": cause`.
std::string failureText(std::string_view method, std::string_view url, std::string_view cause);

// libcurl's description of a failed transfer. Any copy of the URL's query that libcurl put in
// its message is cut out, so the token cannot slip through.
std::string curlCause(CURLcode code, const char* errorBuffer, std::string_view url);

// "http" or "https" in lower case, or empty when the URL has another or no scheme.
std::string webScheme(std::string_view url);

}  // namespace vorna::http::detail
