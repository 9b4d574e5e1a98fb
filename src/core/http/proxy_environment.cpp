#include "core/http/proxy_environment.h"

#include <cstdlib>

namespace vorna::http::detail {

namespace {
// The first of the two spellings that is set and not empty.
std::string environmentAny(const char* upper, const char* lower) {
    for (const char* name : {upper, lower}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0')
            return value;
    }
    return {};
}
}  // namespace

ProxySettings proxyFromEnvironment(std::string_view scheme) {
    ProxySettings settings;
    settings.proxy = scheme == "https" ? environmentAny("HTTPS_PROXY", "https_proxy")
                                       : environmentAny("HTTP_PROXY", "http_proxy");
    settings.noProxy = environmentAny("NO_PROXY", "no_proxy");
    return settings;
}

}  // namespace vorna::http::detail
