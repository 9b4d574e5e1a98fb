#include "core/members/member_mac.h"

#include <cstdio>

#include "base/text.h"

namespace vorna {

namespace {

std::optional<uint64_t> hexValue(std::string_view text, size_t digits) {
    if (text.size() != digits)
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = (value << 4) | static_cast<uint64_t>(digit);
    }
    return value;
}

// The byte of the network id that the MAC's octet at position (1 to 5) is XOR-ed with.
uint8_t networkByteFor(uint64_t network, int position) {
    return static_cast<uint8_t>(network >> (8 * position));
}

}  // namespace

std::optional<uint64_t> networkIdValue(std::string_view id) {
    return hexValue(id, 16);
}

std::optional<uint64_t> nodeAddressValue(std::string_view address) {
    return hexValue(address, 10);
}

std::string nodeAddressText(uint64_t node) {
    // By hand: it runs for every member of every open members window each cycle.
    constexpr char digits[] = "0123456789abcdef";
    std::string text(10, '0');
    for (int i = 9; i >= 0; --i, node >>= 4)
        text[static_cast<size_t>(i)] = digits[node & 0xf];
    return text;
}

std::string macText(const MacAddress& mac) {
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

std::optional<MacAddress> macValue(std::string_view text) {
    if (text.size() != 17)
        return std::nullopt;
    MacAddress mac{};
    for (size_t octet = 0; octet < mac.size(); ++octet) {
        const size_t at = octet * 3;
        if (octet > 0 && text[at - 1] != ':')
            return std::nullopt;
        const int high = hexDigitValue(text[at]);
        const int low = hexDigitValue(text[at + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        mac[octet] = static_cast<uint8_t>(high << 4 | low);
    }
    return mac;
}

uint8_t memberMacFirstOctet(uint64_t network) {
    const auto octet = static_cast<uint8_t>((network & 0xfe) | 0x02);
    return octet == 0x52 ? 0x32 : octet;
}

MacAddress memberMac(uint64_t node, uint64_t network) {
    MacAddress mac{};
    mac[0] = memberMacFirstOctet(network);
    for (int position = 1; position <= 5; ++position) {
        const auto nodeByte = static_cast<uint8_t>(node >> (8 * (5 - position)));
        mac[position] = nodeByte ^ networkByteFor(network, position);
    }
    return mac;
}

std::optional<uint64_t> memberOfMac(const MacAddress& mac, uint64_t network) {
    if (mac[0] != memberMacFirstOctet(network))
        return std::nullopt;
    uint64_t node = 0;
    for (int position = 1; position <= 5; ++position)
        node =
            (node << 8) | static_cast<uint8_t>(mac[position] ^ networkByteFor(network, position));
    return node;
}

}  // namespace vorna
