#include "core/http/curl_support.h"

#include <cctype>
#include <cstdio>

#include "core/http/http_client.h"

namespace vorna::http {

std::string urlWithoutQuery(std::string_view url) {
    const size_t cut = url.find_first_of("?#");
    return std::string(url.substr(0, cut));
}

std::string statusText(long status) {
    static constexpr struct {
        long status;
        const char* reason;
    } reasons[] = {
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {413, "Content Too Large"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    };
    std::string text = "HTTP " + std::to_string(status);
    for (const auto& known : reasons) {
        if (known.status == status)
            return text + " " + known.reason;
    }
    return text;
}

std::string tooLargeCause(uint64_t limit) {
    return "the answer is larger than " + std::to_string(limit) + " bytes";
}

namespace detail {

Result<EasyHandle> newEasyHandle(const Result<CurlApi>& curl) {
    if (!curl)
        return fail("HTTP client set-up failed: " + curl.error().text);
    EasyHandle handle(curl->easyInit(), EasyDeleter{&*curl});
    if (!handle)
        return fail("HTTP client set-up failed: out of memory");
    return handle;
}

bool appendHeader(const CurlApi& curl, HeaderList& list, const std::string& line) {
    curl_slist* grown = curl.slistAppend(list.get(), line.c_str());
    if (grown == nullptr)
        return false;
    (void)list.release();  // the old head is now part of the grown list
    list = HeaderList(grown, HeaderListDeleter{&curl});
    return true;
}

bool hasControlCharacter(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return true;
    }
    return false;
}

std::string shownUrl(std::string_view url) {
    std::string shown;
    for (const char c : urlWithoutQuery(url)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string failureText(std::string_view method, std::string_view url, std::string_view cause) {
    std::string text(method);
    text += " \"";
    text += shownUrl(url);
    text += "\": ";
    text += cause;
    return text;
}

std::string curlCause(const CurlApi& curl, CURLcode code, const char* errorBuffer,
                      std::string_view url) {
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

std::string webScheme(std::string_view url) {
    const size_t end = url.find("://");
    if (end == std::string_view::npos)
        return {};
    std::string scheme;
    for (const char c : url.substr(0, end)) {
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return (scheme == "http" || scheme == "https") ? scheme : std::string();
}

std::string unusableUrlCause(std::string_view url) {
    if (hasControlCharacter(url))
        return "invalid control character in URL";
    if (webScheme(url).empty())
        return "unsupported protocol scheme";
    return {};
}

}  // namespace detail
}  // namespace vorna::http
