#include "core/http/curl_support.h"

#include <mutex>

namespace vorna::http::detail {

namespace {
std::once_flag globalInitOnce;
CURLcode globalInitResult = CURLE_OK;
}  // namespace

Result<EasyHandle> newEasyHandle() {
    std::call_once(globalInitOnce, [] { globalInitResult = curl_global_init(CURL_GLOBAL_ALL); });
    if (globalInitResult != CURLE_OK) {
        return fail(std::string("HTTP client set-up failed: ") +
                    curl_easy_strerror(globalInitResult));
    }
    EasyHandle handle(curl_easy_init());
    if (!handle)
        return fail("HTTP client set-up failed: out of memory");
    return handle;
}

bool appendHeader(HeaderList& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr)
        return false;
    (void)list.release();  // the old head is now part of the grown list
    list.reset(grown);
    return true;
}

std::string curlCause(CURLcode code, const char* errorBuffer, std::string_view url) {
    std::string cause = (errorBuffer != nullptr && errorBuffer[0] != '\0')
                            ? std::string(errorBuffer)
                            : std::string(curl_easy_strerror(code));
    const size_t queryStart = url.find('?');
    if (queryStart != std::string_view::npos && queryStart + 1 < url.size()) {
        const std::string query(url.substr(queryStart + 1));
        for (size_t at = cause.find(query); at != std::string::npos; at = cause.find(query, at)) {
            cause.replace(at, query.size(), "...");
        }
    }
    return cause;
}

ErrorKind curlKind(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_CONNECT:
            return ErrorKind::ConnectionRefused;
        case CURLE_OPERATION_TIMEDOUT:
            return ErrorKind::Timeout;
        default:
            return ErrorKind::Other;
    }
}

}  // namespace vorna::http::detail
