#include "core/http/local_url.h"

#include <algorithm>

#include "base/text.h"
#include "core/http/request_text.h"

namespace vorna::http {

namespace {

// Groups of 16 bits separated by single colons; an empty text holds none. With ipv4Tail the
// last piece may be an IPv4 address, worth two groups. False when malformed or more than most.
bool parseGroups(std::string_view text, bool ipv4Tail, uint16_t* groups, int most, int& count) {
    count = 0;
    if (text.empty())
        return true;
    for (size_t start = 0;;) {
        const size_t colon = text.find(':', start);
        const std::string_view piece = text.substr(start, colon - start);
        if (colon == std::string_view::npos && ipv4Tail &&
            piece.find('.') != std::string_view::npos) {
            const auto v4 = parseIpv4(piece);
            if (!v4 || count + 2 > most)
                return false;
            groups[count++] = static_cast<uint16_t>((*v4)[0] << 8 | (*v4)[1]);
            groups[count++] = static_cast<uint16_t>((*v4)[2] << 8 | (*v4)[3]);
            return true;
        }
        if (piece.empty() || piece.size() > 4 || count == most)
            return false;
        unsigned value = 0;
        for (const char c : piece) {
            const int digit = hexDigitValue(c);
            if (digit < 0)
                return false;
            value = value << 4 | static_cast<unsigned>(digit);
        }
        groups[count++] = static_cast<uint16_t>(value);
        if (colon == std::string_view::npos)
            return true;
        start = colon + 1;
    }
}

std::optional<uint16_t> parsePort(std::string_view text) {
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

std::optional<std::array<uint8_t, 4>> parseIpv4(std::string_view text) {
    std::array<uint8_t, 4> bytes{};
    size_t start = 0;
    for (size_t part = 0; part < 4; ++part) {
        const size_t end = part < 3 ? text.find('.', start) : text.size();
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view digits = text.substr(start, end - start);
        if (digits.empty() || digits.size() > 3 || (digits.size() > 1 && digits[0] == '0'))
            return std::nullopt;
        unsigned value = 0;
        for (const char c : digits) {
            if (!isDecimalDigit(c))
                return std::nullopt;
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value > 255)
            return std::nullopt;
        bytes[part] = static_cast<uint8_t>(value);
        start = end + 1;
    }
    return bytes;
}

std::optional<std::array<uint8_t, 16>> parseIpv6(std::string_view text) {
    uint16_t groups[8] = {};
    const size_t gap = text.find("::");
    if (gap == std::string_view::npos) {
        int count = 0;
        if (!parseGroups(text, true, groups, 8, count) || count != 8)
            return std::nullopt;
    } else {
        // One "::" only; ":::" is found again one place on.
        if (text.find("::", gap + 1) != std::string_view::npos)
            return std::nullopt;
        uint16_t after[7] = {};
        int before = 0;
        int behind = 0;
        if (!parseGroups(text.substr(0, gap), false, groups, 7, before) ||
            !parseGroups(text.substr(gap + 2), true, after, 7 - before, behind)) {
            return std::nullopt;
        }
        for (int i = 0; i < behind; ++i)
            groups[8 - behind + i] = after[i];
    }
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < 8; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(groups[i] >> 8);
        bytes[2 * i + 1] = static_cast<uint8_t>(groups[i] & 0xff);
    }
    return bytes;
}

Result<LocalUrl> parseLocalUrl(std::string_view url) {
    if (const std::string cause = detail::unusableUrlCause(url); !cause.empty())
        return fail(cause);
    if (detail::webScheme(url) != "http")
        return fail("the local API is plain HTTP: https is not used for it");
    const std::string_view rest = url.substr(url.find("://") + 3);
    const size_t authorityEnd = rest.find_first_of("/?#");
    LocalUrl parts;
    parts.authority = rest.substr(0, authorityEnd);
    if (parts.authority.find('@') != std::string_view::npos)
        return fail("user information in the URL is not accepted");
    if (parts.authority.empty())
        return fail("the URL has no host");

    std::string_view host = parts.authority;
    std::string_view afterHost;  // ":port", or empty
    if (host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string_view::npos)
            return fail("the URL's IPv6 address has no closing bracket");
        afterHost = host.substr(close + 1);
        const auto v6 = parseIpv6(host.substr(1, close - 1));
        if (!v6)
            return fail("the host is not a valid IPv6 address");
        parts.address.ipv6 = true;
        parts.address.bytes = *v6;
        if (!afterHost.empty() && afterHost.front() != ':')
            return fail("invalid port");
    } else {
        const size_t colon = host.find(':');
        if (colon != std::string_view::npos) {
            afterHost = host.substr(colon);
            host = host.substr(0, colon);
        }
        const auto v4 = parseIpv4(host);
        if (!v4) {
            return fail(
                "the host is not a numeric IPv4 address or a bracketed IPv6 address "
                "(names are not looked up)");
        }
        std::copy(v4->begin(), v4->end(), parts.address.bytes.begin());
    }
    parts.address.port = 80;
    if (!afterHost.empty()) {
        const auto port = parsePort(afterHost.substr(1));
        if (!port)
            return fail("invalid port");
        parts.address.port = *port;
    }

    if (authorityEnd != std::string_view::npos) {
        const std::string_view target = rest.substr(authorityEnd);
        parts.target = target.substr(0, target.find('#'));
    }
    // A blank would end the target early in the request line.
    if (parts.target.find(' ') != std::string_view::npos)
        return fail("invalid space in URL");
    return parts;
}

}  // namespace vorna::http
