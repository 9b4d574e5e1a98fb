#pragma once
// What the downloads need of libcurl: its handles and options, and its failures in our words.
// The checks and wording shared with the local API client are in request_text.h.
#include <curl/curl.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/http/request_text.h"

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

// libcurl's description of a failed transfer. Any copy of the URL's query that libcurl put in
// its message is cut out, so the token cannot slip through.
std::string curlCause(CURLcode code, const char* errorBuffer, std::string_view url);

// The kind of a failed transfer: nothing listening, no answer in time, or another failure.
ErrorKind curlKind(CURLcode code);

// Options of one transfer, set in turn: after the first that fails the rest are skipped, and
// result() tells which error stopped them. Construction sets what every transfer of ours starts
// with: the URL, http and https only, libcurl's messages into errorBuffer, no signals.
class CurlOptions {
  public:
    CurlOptions(CURL* curl, const std::string& url, char* errorBuffer) : curl_(curl) {
        (*this)(CURLOPT_URL, url.c_str());
        (*this)(CURLOPT_PROTOCOLS_STR, "http,https");
        (*this)(CURLOPT_ERRORBUFFER, errorBuffer);
        (*this)(CURLOPT_NOSIGNAL, 1L);
    }

    template <class V>
    void operator()(CURLoption which, V value) {
        if (result_ == CURLE_OK)
            result_ = curl_easy_setopt(curl_, which, value);
    }
    CURLcode result() const { return result_; }

  private:
    CURL* curl_;
    CURLcode result_ = CURLE_OK;
};

}  // namespace vorna::http::detail
