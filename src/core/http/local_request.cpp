// The local API profile: one request on a fresh connection, never through a proxy.
#include <string>

#include "core/http/curl_support.h"
#include "core/http/http_client.h"

namespace vorna::http {

namespace {

using detail::failureText;

bool isMethodToken(std::string_view method) {
    if (method.empty())
        return false;
    for (const char c : method) {
        if (c < 'A' || c > 'Z')
            return false;
    }
    return true;
}

bool isHeaderName(std::string_view name) {
    if (name.empty())
        return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f || c == ':' || c == ';')
            return false;
    }
    return true;
}

// The answer's body as it arrives, cut off at its limit.
struct BoundedBody {
    std::string text;
    uint64_t limit = 0;
    bool overflowed = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* target) {
    auto& body = *static_cast<BoundedBody*>(target);
    const size_t length = size * count;
    if (body.text.size() + length > body.limit) {
        body.overflowed = true;
        return 0;  // ends the transfer
    }
    body.text.append(data, length);
    return length;
}

// One easy handle per thread, reset before each request: its buffers and set-up are kept
// from request to request, while its connection is not (FRESH_CONNECT and FORBID_REUSE below).
Result<CURL*> threadHandle(const Result<CurlApi>& curl) {
    thread_local detail::EasyHandle kept;
    if (kept) {
        curl->easyReset(kept.get());
        return kept.get();
    }
    auto handle = detail::newEasyHandle(curl);
    if (!handle)
        return std::unexpected(handle.error());
    kept = std::move(*handle);
    return kept.get();
}

}  // namespace

Result<Response> sendLocal(const Request& request, std::chrono::milliseconds timeLimit,
                           uint64_t maxAnswerBytes) {
    const auto failWith = [&request](std::string_view cause, ErrorKind kind = ErrorKind::Other) {
        return fail(failureText(request.method, request.url, cause), kind);
    };
    // Everything that could change what is sent is checked before a connection is made.
    if (!isMethodToken(request.method))
        return failWith("invalid method");
    if (const std::string cause = detail::unusableUrlCause(request.url); !cause.empty())
        return failWith(cause);

    const Result<CurlApi>& curlApi = programCurlApi();
    const auto handle = threadHandle(curlApi);
    if (!handle)
        return failWith(handle.error().text);
    const CurlApi& api = *curlApi;
    CURL* curl = *handle;

    detail::HeaderList headers;
    for (const auto& [name, value] : request.headers) {
        if (!isHeaderName(name))
            return failWith("invalid header name");
        if (detail::hasControlCharacter(value)) {
            return failWith("invalid control character in header " + name);
        }
        // "Name;" is libcurl's spelling of a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        if (!detail::appendHeader(api, headers, line))
            return failWith("out of memory");
    }
    // A body is sent at once, never after a "100 Continue".
    if (!detail::appendHeader(api, headers, "Expect:"))
        return failWith("out of memory");

    BoundedBody body{.text = {}, .limit = maxAnswerBytes, .overflowed = false};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    detail::CurlOptions option(api, curl, request.url, errorBuffer);
    // The service answers kept-alive connections late; a new connection per request is
    // faster and costs it less.
    option(CURLOPT_FRESH_CONNECT, 1L);
    option(CURLOPT_FORBID_REUSE, 1L);
    // The token is in the query: no proxy may see it, whatever the environment says.
    option(CURLOPT_PROXY, "");
    option(CURLOPT_NOPROXY, "*");
    option(CURLOPT_FOLLOWLOCATION, 0L);
    option(CURLOPT_TIMEOUT_MS, static_cast<long>(timeLimit.count()));
    option(CURLOPT_HTTPHEADER, headers.get());
    option(CURLOPT_WRITEFUNCTION, appendBody);
    option(CURLOPT_WRITEDATA, &body);
    // An answer that declares a larger body is refused before any of it arrives.
    option(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxAnswerBytes));

    if (request.body) {
        option(CURLOPT_POST, 1L);
        option(CURLOPT_POSTFIELDS, request.body->data());
        option(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        if (request.method != "POST")
            option(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "GET") {
        option(CURLOPT_HTTPGET, 1L);
    } else if (request.method == "POST") {
        option(CURLOPT_POST, 1L);
        option(CURLOPT_POSTFIELDS, "");
        option(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    } else if (request.method == "HEAD") {
        option(CURLOPT_NOBODY, 1L);
    } else {
        option(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (option.result() != CURLE_OK)
        return failWith(detail::curlCause(api, option.result(), nullptr, request.url));

    const CURLcode result = api.easyPerform(curl);
    if (body.overflowed || result == CURLE_FILESIZE_EXCEEDED)
        return failWith(tooLargeCause(maxAnswerBytes), ErrorKind::TooLarge);
    if (result != CURLE_OK)
        return failWith(detail::curlCause(api, result, errorBuffer, request.url),
                        detail::curlKind(result));

    Response response;
    api.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(body.text);
    return response;
}

}  // namespace vorna::http
