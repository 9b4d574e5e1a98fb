#include "core/http/local_url.h"

#include <optional>
#include <string>

#include "base/text.h"
#include "core/http/request_text.h"

namespace vorna::http {

namespace {

// Where the authority ("127.0.0.1:<port>") starts, after "http://".
constexpr size_t authorityStart = std::string_view("http://").size();

// Decimal digits from 1 to 65535 (leading zeros allowed, as the port file may have them).
std::optional<uint16_t> parsePort(std::string_view text) {
    // Five digits cannot exceed 99999, so value cannot overflow before the range check. Leading
    // zeros pass: "00080" is 80.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (!isDecimalDigit(c))
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

}  // namespace

Result<LocalUrl> parseLocalUrl(std::string_view url) {
    if (detail::hasControlCharacter(url))
        return fail("invalid control character in URL");
    if (!url.starts_with(localUrlStart))
        return fail("the URL is not " + std::string(localUrlStart) + "<port>: the local API is " +
                    "plain HTTP on the loopback address");
    const size_t targetStart = url.find('/', localUrlStart.size());
    LocalUrl parts;
    parts.authority = url.substr(authorityStart, targetStart - authorityStart);
    const auto port =
        parsePort(url.substr(localUrlStart.size(), targetStart - localUrlStart.size()));
    if (!port)
        return fail("invalid port");
    parts.address.bytes = {127, 0, 0, 1};
    parts.address.port = *port;
    if (targetStart != std::string_view::npos)
        parts.target = url.substr(targetStart);
    // A blank would end the target early in the request line; a fragment is never sent.
    if (parts.target.find(' ') != std::string_view::npos)
        return fail("invalid space in URL");
    if (parts.target.find('#') != std::string_view::npos)
        return fail("invalid fragment in URL");
    return parts;
}

}  // namespace vorna::http
