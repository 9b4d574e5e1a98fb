#pragma once
// Requests to the service's local HTTP API. ztCtrl is the only writer of the context's
// Status, Networks and Peers.
#include <string_view>

#include "base/error.h"

namespace vorna {

enum ReqKind : int {
    ReqJoin = 0,
    ReqNetworks = 1,
    ReqLeave = 2,
    ReqStatus = 3,
    ReqPeers = 4,
    ReqAllowDNS = 5,
    ReqAllowDefault = 6,
    ReqAllowGlobal = 7,
    ReqAllowManaged = 8,
};

// One request of the given kind. nwid is used by join, leave and the permission kinds (and
// must be 16 hex digits there); flag by the permission kinds.
Outcome ztCtrl(ReqKind kind, std::string_view nwid = {}, bool flag = false);

// Networks, status and peers in that order, stopping at the first failure.
Outcome ztCtrl_Update();

// True when id is exactly 16 hexadecimal digits.
bool isNetworkId(std::string_view id);

}  // namespace vorna
