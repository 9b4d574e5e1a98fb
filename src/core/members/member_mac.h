#pragma once
// The Ethernet address the service gives a node on a network. Every member's virtual adapter
// has the address made from its node address and the network id, so the neighbour table of
// this computer's adapter tells which node stands behind each address seen on the network.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/neighbour.h"

namespace vorna {

// A network id (16 hexadecimal digits) or a node address (10) as a number; none for any other
// text.
std::optional<uint64_t> networkIdValue(std::string_view id);
std::optional<uint64_t> nodeAddressValue(std::string_view address);

// "7b36a5c17d": ten lower-case hexadecimal digits, as the service writes node addresses.
std::string nodeAddressText(uint64_t node);

// "f2:ad:e5:d8:00:d8", as the service writes MACs; none for another text.
std::string macText(const MacAddress& mac);
std::optional<MacAddress> macValue(std::string_view text);

// The first octet of every member's MAC on the network: the id's lowest byte, multicast bit
// cleared, locally-administered bit set; 0x52, common among virtual machines, becomes 0x32.
uint8_t memberMacFirstOctet(uint64_t network);

// The MAC of node on network: the first octet above, then the node's five bytes (most
// significant first), each XOR-ed with one byte of the network id, from its second-lowest
// byte (bits 8-15) up to its sixth (bits 40-47).
MacAddress memberMac(uint64_t node, uint64_t network);

// The node whose MAC on network this is; none when its first octet is not the network's (a
// machine bridged behind a member, say).
std::optional<uint64_t> memberOfMac(const MacAddress& mac, uint64_t network);

}  // namespace vorna
