#pragma once
// The address of a local-API request, the one place it is checked:
// "http://127.0.0.1:" port path-and-query, as the service's port file makes it. The host is
// the loopback address written out, so no name service and no proxy can take the token
// elsewhere; another scheme (https included), host, user information, an unusable port and a
// fragment are refused before any connection.
#include <string_view>

#include "base/error.h"
#include "platform/tcp_connection.h"

namespace vorna::http {

inline constexpr std::string_view localUrlStart = "http://127.0.0.1:";

struct LocalUrl {
    platform::TcpAddress address;
    std::string_view authority;  // "127.0.0.1:<port>" as written: the Host field's value
    std::string_view target;     // path and query as written; empty when the URL has no path
};

// The parts of url (views into it). The error's text is the cause alone; its kind is Other.
Result<LocalUrl> parseLocalUrl(std::string_view url);

}  // namespace vorna::http
