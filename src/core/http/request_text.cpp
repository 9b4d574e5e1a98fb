#include "core/http/request_text.h"

#include <cctype>

#include "base/text.h"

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

bool hasControlCharacter(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return true;
    }
    return false;
}

std::string shownUrl(std::string_view url) {
    return escapedControls(urlWithoutQuery(url));
}

std::string failureText(std::string_view method, std::string_view url, std::string_view cause) {
    std::string text(method);
    text += " \"";
    text += shownUrl(url);
    text += "\": ";
    text += cause;
    return text;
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
