#include "core/http/local_url.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace vorna::http {
namespace {

TEST(LocalUrl, SplitsWhatTheServiceAddressesLookLike) {
    struct Case {
        std::string url;
        uint16_t port;
        std::string authority;
        std::string target;
    };
    const Case cases[] = {
        {"http://127.0.0.1:9993/status?auth=x", 9993, "127.0.0.1:9993", "/status?auth=x"},
        {"http://127.0.0.1:1/", 1, "127.0.0.1:1", "/"},
        {"http://127.0.0.1:65535/a", 65535, "127.0.0.1:65535", "/a"},
        {"http://127.0.0.1:09993/a", 9993, "127.0.0.1:09993", "/a"},
        {"http://127.0.0.1:9993", 9993, "127.0.0.1:9993", ""},
        {"http://127.0.0.1:9993/network/8056c2e21c000001?auth=t/k", 9993, "127.0.0.1:9993",
         "/network/8056c2e21c000001?auth=t/k"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto parts = parseLocalUrl(c.url);
        ASSERT_TRUE(parts) << parts.error().text;
        EXPECT_EQ(parts->address.bytes, (std::array<uint8_t, 4>{127, 0, 0, 1}));
        EXPECT_EQ(parts->address.port, c.port);
        EXPECT_EQ(parts->authority, c.authority);
        EXPECT_EQ(parts->target, c.target);
    }
}

TEST(LocalUrl, RefusesWhatCouldSendTheTokenElsewhere) {
    const std::string notLocal =
        "the URL is not http://127.0.0.1:<port>: the local API is plain HTTP on the loopback "
        "address";
    const std::string badPort = "invalid port";
    struct Case {
        std::string url;
        std::string cause;
    };
    const Case cases[] = {
        {"https://127.0.0.1:9993/status", notLocal},
        {"HTTP://127.0.0.1:9993/status", notLocal},
        {"ftp://127.0.0.1/status", notLocal},
        {"127.0.0.1:9993/status", notLocal},
        {"http://127.0.0.1:9993\n/status", "invalid control character in URL"},
        {"http://localhost:9993/status", notLocal},
        {"http://127.1:9993/status", notLocal},
        {"http://127.0.0.2:9993/status", notLocal},
        {"http://[::1]:9993/status", notLocal},
        {"http://user:secret@127.0.0.1:9993/status", notLocal},
        {"http://127.0.0.1/status", notLocal},
        {"http://", notLocal},
        {"http://127.0.0.1:9993@127.0.0.2/status", badPort},
        {"http://127.0.0.1:9993.evil.example/status", badPort},
        {"http://127.0.0.1:9993?auth=x", badPort},
        {"http://127.0.0.1:0/status", badPort},
        {"http://127.0.0.1:65536/status", badPort},
        {"http://127.0.0.1:/status", badPort},
        {"http://127.0.0.1:", badPort},
        {"http://127.0.0.1:99a/status", badPort},
        {"http://127.0.0.1:-1/status", badPort},
        {"http://127.0.0.1:123456/status", badPort},
        {"http://127.0.0.1:9993:1/status", badPort},
        {"http://127.0.0.1:9993/a b", "invalid space in URL"},
        {"http://127.0.0.1:9993/x#/network?auth=x", "invalid fragment in URL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto parts = parseLocalUrl(c.url);
        ASSERT_FALSE(parts);
        EXPECT_EQ(parts.error().text, c.cause);
        EXPECT_EQ(parts.error().kind, ErrorKind::Other);
    }
}

}  // namespace
}  // namespace vorna::http
