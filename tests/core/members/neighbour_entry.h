#pragma once
// A neighbour table's entry for a member, as the system would list it: its address and the MAC
// the service gives the node on the network.
#include "base/neighbour.h"
#include "core/members/member_mac.h"

namespace vorna::test {

inline Neighbour seen(const char* address, const char* node, const char* network) {
    return {address, memberMac(*nodeAddressValue(node), *networkIdValue(network))};
}

}  // namespace vorna::test
