#pragma once
// Proxy settings of the download profile, read from the environment on every request.
//
// libcurl itself reads http_proxy only in lower case and the others in either spelling; the
// program accepts both spellings of all three, the upper-case one first.
#include <string>
#include <string_view>

namespace vorna::http::detail {

struct ProxySettings {
    std::string proxy;    // empty: connect directly
    std::string noProxy;  // libcurl's list of hosts reached directly, as in NO_PROXY
};

// For an "http" or "https" URL scheme: HTTP_PROXY/http_proxy or HTTPS_PROXY/https_proxy, and
// NO_PROXY/no_proxy for both.
ProxySettings proxyFromEnvironment(std::string_view scheme);

}  // namespace vorna::http::detail
