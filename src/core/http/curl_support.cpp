/*
 * Wraps libcurl's handles and header lists in owning pointers and turns its failures into the
 * program's own errors. Each owner keeps a pointer to the table it was made from and frees through
 * it, so the table must stay where it is until the last handle and list are gone.
 */
#include "core/http/curl_support.h"

namespace vorna::http::detail {

Result<EasyHandle> newEasyHandle(const Result<CurlApi>& curl) {
    if (!curl)
        return fail("HTTP client set-up failed: " + curl.error().text);
    EasyHandle handle(curl->easyInit(), EasyDeleter{&*curl});
    if (!handle)
        return fail("HTTP client set-up failed: out of memory");
    return handle;
}

bool appendHeader(const CurlApi& curl, HeaderList& list, const std::string& line) {
    // A null result leaves the old list intact and still owned by list, so the caller loses
    // nothing on failure.
    curl_slist* grown = curl.slistAppend(list.get(), line.c_str());
    if (grown == nullptr)
        return false;
    (void)list.release();  // the old head is now part of the grown list
    // Replaces the deleter along with the pointer: a list that started empty may have had no table
    // to free through.
    list = HeaderList(grown, HeaderListDeleter{&curl});
    return true;
}

std::string curlCause(const CurlApi& curl, CURLcode code, const char* errorBuffer,
                      std::string_view url) {
    // An empty buffer means libcurl left no details, so the general text for the code is used.
    std::string cause = (errorBuffer != nullptr && errorBuffer[0] != '\0')
                            ? std::string(errorBuffer)
                            : std::string(curl.easyStrerror(code));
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
