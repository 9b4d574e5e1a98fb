#pragma once
// What the downloads need of libcurl: its handles and options, and its failures in our words.
// The checks and wording shared with the local API client are in request_text.h.
#include <curl/curl.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core/http/curl_api.h"
#include "core/http/request_text.h"

namespace vorna::http::detail {

// The handles remember the table they came from, which outlives them.
struct EasyDeleter {
    const CurlApi* curl = nullptr;
    void operator()(CURL* handle) const { curl->easyCleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct HeaderListDeleter {
    const CurlApi* curl = nullptr;
    void operator()(curl_slist* list) const { curl->slistFreeAll(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// A new easy handle of the table (whose libcurl has its global state set up already). Fails
// with "HTTP client set-up failed: <why>" when the table could not be made.
Result<EasyHandle> newEasyHandle(const Result<CurlApi>& curl);

// Appends one "Name: value" line; false when libcurl is out of memory.
bool appendHeader(const CurlApi& curl, HeaderList& list, const std::string& line);

// libcurl's description of a failed transfer. Any copy of the URL's query that libcurl put in
// its message is cut out, so the token cannot slip through.
std::string curlCause(const CurlApi& curl, CURLcode code, const char* errorBuffer,
                      std::string_view url);

// The kind of a failed transfer: nothing listening, no answer in time, or another failure.
ErrorKind curlKind(CURLcode code);

// Options of one transfer, set in turn: after the first that fails the rest are skipped, and
// result() tells which error stopped them. Construction sets what every transfer of ours starts
// with: the URL, http and https only, libcurl's messages into errorBuffer, no signals.
class CurlOptions {
  public:
    CurlOptions(const CurlApi& api, CURL* curl, const std::string& url, char* errorBuffer)
        : api_(api), curl_(curl) {
        (*this)(CURLOPT_URL, url.c_str());
        (*this)(CURLOPT_PROTOCOLS_STR, "http,https");
        (*this)(CURLOPT_ERRORBUFFER, errorBuffer);
        (*this)(CURLOPT_NOSIGNAL, 1L);
    }

    template <class V>
    void operator()(CURLoption which, V value) {
        if (result_ == CURLE_OK)
            result_ = api_.easySetopt(curl_, which, value);
    }
    CURLcode result() const { return result_; }

  private:
    const CurlApi& api_;
    CURL* curl_;
    CURLcode result_ = CURLE_OK;
};

}  // namespace vorna::http::detail
