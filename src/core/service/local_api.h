#pragma once
// Requests to the service's local HTTP API. ztCtrl is the only writer of the context's
// Status, Networks and Peers.
#include <string>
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

// The body of the service's answer to a reading kind (networks, status, peers) as it came,
// neither decoded nor stored: the support bundle keeps it.
Result<std::string> ztAnswerBody(ReqKind kind);

// Networks, status and peers in that order, stopping at the first failure.
Outcome ztCtrl_Update();

// True when id is exactly 16 hexadecimal digits.
bool isNetworkId(std::string_view id);

}  // namespace vorna
