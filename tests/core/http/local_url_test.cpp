#include "core/http/local_url.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace vorna::http {
namespace {

using Bytes16 = std::array<uint8_t, 16>;

Bytes16 v4Bytes(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return Bytes16{a, b, c, d};
}

TEST(LocalUrl, SplitsWhatTheServiceAddressesLookLike) {
    struct Case {
        std::string url;
        bool ipv6;
        Bytes16 bytes;
        uint16_t port;
        std::string authority;
        std::string target;
    };
    const Bytes16 loopback6{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const Bytes16 mapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1};
    const Case cases[] = {
        {"http://127.0.0.1:9993/status?auth=x", false, v4Bytes(127, 0, 0, 1), 9993,
         "127.0.0.1:9993", "/status?auth=x"},
        {"http://127.0.0.1/peer", false, v4Bytes(127, 0, 0, 1), 80, "127.0.0.1", "/peer"},
        {"HTTP://10.1.2.3:1/", false, v4Bytes(10, 1, 2, 3), 1, "10.1.2.3:1", "/"},
        {"http://255.255.255.255:65535/a", false, v4Bytes(255, 255, 255, 255), 65535,
         "255.255.255.255:65535", "/a"},
        {"http://0.0.0.0:09993/a", false, v4Bytes(0, 0, 0, 0), 9993, "0.0.0.0:09993", "/a"},
        {"http://127.0.0.1:9993", false, v4Bytes(127, 0, 0, 1), 9993, "127.0.0.1:9993", ""},
        {"http://127.0.0.1:9993?auth=x", false, v4Bytes(127, 0, 0, 1), 9993, "127.0.0.1:9993",
         "?auth=x"},
        {"http://127.0.0.1:9993/a?b#frag?c", false, v4Bytes(127, 0, 0, 1), 9993, "127.0.0.1:9993",
         "/a?b"},
        {"http://127.0.0.1:9993#frag", false, v4Bytes(127, 0, 0, 1), 9993, "127.0.0.1:9993", ""},
        {"http://[::1]:9993/network", true, loopback6, 9993, "[::1]:9993", "/network"},
        {"http://[::1]/", true, loopback6, 80, "[::1]", "/"},
        {"http://[::ffff:127.0.0.1]:1/", true, mapped, 1, "[::ffff:127.0.0.1]:1", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto parts = parseLocalUrl(c.url);
        ASSERT_TRUE(parts) << parts.error().text;
        EXPECT_EQ(parts->address.ipv6, c.ipv6);
        EXPECT_EQ(parts->address.bytes, c.bytes);
        EXPECT_EQ(parts->address.port, c.port);
        EXPECT_EQ(parts->authority, c.authority);
        EXPECT_EQ(parts->target, c.target);
    }
}

TEST(LocalUrl, RefusesWhatCouldSendTheTokenElsewhere) {
    const std::string notNumeric =
        "the host is not a numeric IPv4 address or a bracketed IPv6 address (names are not "
        "looked up)";
    const std::string badPort = "invalid port";
    struct Case {
        std::string url;
        std::string cause;
    };
    const Case cases[] = {
        {"https://127.0.0.1:9993/status", "the local API is plain HTTP: https is not used for it"},
        {"ftp://127.0.0.1/status", "unsupported protocol scheme"},
        {"127.0.0.1:9993/status", "unsupported protocol scheme"},
        {"http://127.0.0.1:9993\n/status", "invalid control character in URL"},
        {"http://localhost:9993/status", notNumeric},
        {"http://zerotier.example/status", notNumeric},
        {"http://127.1/status", notNumeric},
        {"http://127.0.0.01/status", notNumeric},
        {"http://256.0.0.1/status", notNumeric},
        {"http://127.0.0.1./status", notNumeric},
        {"http://0x7f.0.0.1/status", notNumeric},
        {"http://::1/status", notNumeric},
        {"http://user:secret@127.0.0.1:9993/status", "user information in the URL is not accepted"},
        {"http://@127.0.0.1/status", "user information in the URL is not accepted"},
        {"http:///status", "the URL has no host"},
        {"http://", "the URL has no host"},
        {"http://[::1/status", "the URL's IPv6 address has no closing bracket"},
        {"http://[127.0.0.1]/status", "the host is not a valid IPv6 address"},
        {"http://[fe80::1%25eth0]/status", "the host is not a valid IPv6 address"},
        {"http://[]/status", "the host is not a valid IPv6 address"},
        {"http://[::1]x/status", badPort},
        {"http://127.0.0.1:0/status", badPort},
        {"http://127.0.0.1:65536/status", badPort},
        {"http://127.0.0.1:/status", badPort},
        {"http://127.0.0.1:99a/status", badPort},
        {"http://127.0.0.1:-1/status", badPort},
        {"http://127.0.0.1:123456/status", badPort},
        {"http://127.0.0.1:9993:1/status", badPort},
        {"http://127.0.0.1:9993/a b", "invalid space in URL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto parts = parseLocalUrl(c.url);
        ASSERT_FALSE(parts);
        EXPECT_EQ(parts.error().text, c.cause);
        EXPECT_EQ(parts.error().kind, ErrorKind::Other);
    }
}

TEST(LocalUrl, ReadsIpv6TextForms) {
    struct Case {
        const char* text;
        std::optional<Bytes16> bytes;
    };
    const Bytes16 zero{};
    const Case cases[] = {
        {"::", zero},
        {"::1", Bytes16{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"1::", Bytes16{0, 1}},
        {"1:2:3:4:5:6:7:8", Bytes16{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}},
        {"2001:DB8::8a2e:370:7334",
         Bytes16{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0x8a, 0x2e, 0x03, 0x70, 0x73, 0x34}},
        {"1:2:3:4:5:6:7::", Bytes16{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 0}},
        {"::2:3:4:5:6:7:8", Bytes16{0, 0, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}},
        {"1:2:3:4:5:6:1.2.3.4", Bytes16{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 2, 3, 4}},
        {"::1.2.3.4", Bytes16{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}},
        {"ffff::ffff", Bytes16{0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff}},
        {"", std::nullopt},
        {":", std::nullopt},
        {":::", std::nullopt},
        {"1::2::3", std::nullopt},
        {"1:2:3:4:5:6:7", std::nullopt},
        {"1:2:3:4:5:6:7:8:9", std::nullopt},
        {"1:2:3:4:5:6:7:8::", std::nullopt},
        {"::1:2:3:4:5:6:7:8", std::nullopt},
        {"12345::", std::nullopt},
        {"g::", std::nullopt},
        {":1::", std::nullopt},
        {"1:", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"::1.2.3", std::nullopt},
        {"1.2.3.4::", std::nullopt},
        {"1:2:3:4:5:6:7:1.2.3.4", std::nullopt},
        {"::1%eth0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseIpv6(c.text), c.bytes);
    }
}

}  // namespace
}  // namespace vorna::http
