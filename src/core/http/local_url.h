#pragma once
// The address of a local-API request: "http://" host [":" port] path-and-query ["#" fragment],
// the host a numeric IPv4 address or a bracketed IPv6 literal. Nothing is ever looked up, so
// no name service and no proxy can take the token elsewhere: a host name, another scheme (https
// included), user information or an unusable port is refused before any connection.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "platform/tcp_connection.h"

namespace vorna::http {

struct LocalUrl {
    platform::TcpAddress address;  // port 80 when the URL names none
    std::string_view authority;    // host and port as written: the Host field's value
    // Path and query as written, without the fragment, which is never sent. Empty or starting
    // with '?' when the URL has no path: the request's target then starts with "/".
    std::string_view target;
};

// The parts of url (views into it). The error's text is the cause alone; its kind is Other.
Result<LocalUrl> parseLocalUrl(std::string_view url);

// "127.0.0.1": four decimal numbers up to 255, no leading zeros (which some systems read as
// octal), nothing else.
std::optional<std::array<uint8_t, 4>> parseIpv4(std::string_view text);

// An IPv6 address in text form (RFC 4291 2.2): eight groups of up to four hexadecimal digits,
// one "::" for a run of zero groups, an IPv4 address in place of the last two. No zone.
std::optional<std::array<uint8_t, 16>> parseIpv6(std::string_view text);

}  // namespace vorna::http
