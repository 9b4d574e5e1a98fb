#pragma once
// Requests to the service's local HTTP API. ztCtrl is the only writer of the context's
// Status, Networks and Peers.
#include <chrono>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core/http/http_client.h"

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

// What requests that belong together share (the three of a refresh cycle): one deadline, the
// time left passed down to each request; one bound on what their answers hold together; and a
// stop that cuts them short.
struct CycleLimits {
    std::chrono::steady_clock::time_point deadline;
    uint64_t answerBytes = http::localAnswerLimit;  // what is left of the bound
    std::stop_token stop{};

    // The local API's time limit and answer bound, from now.
    static CycleLimits startingNow(std::stop_token stop = {});
};

// One request of the given kind. nwid is used by join, leave and the permission kinds (and
// must be 16 hex digits there); flag by the permission kinds. Without limits it has the local
// API's time limit and answer bound of its own; with them it takes its share and leaves the
// rest (the bytes of its answer are taken off).
Outcome ztCtrl(ReqKind kind, std::string_view nwid = {}, bool flag = false);
Outcome ztCtrl(ReqKind kind, std::string_view nwid, bool flag, CycleLimits& limits);

// The body of the service's answer to a reading kind (networks, status, peers) as it came,
// neither decoded nor stored, within the local API's limits: the support bundle keeps it.
Result<std::string> ztAnswerBody(ReqKind kind);

// The refresh's requests: GET /network, /status and /peer in that order, each answer decoded
// (records_json.h) and replacing the context's Networks, Status or Peers (ztCtrlInfo) whole;
// the first failure ends it (what did not answer keeps its last value). All three within one
// set of limits (CycleLimits): a cycle lasts at most the local API's time limit whatever each
// answer takes, and a stop ends it at once. Logs the failure, except a refused token (the
// access watch says that once) and a stop.
Outcome ztCtrl_Update(std::stop_token stop = {});

// True when id is exactly 16 hexadecimal digits.
bool isNetworkId(std::string_view id);

}  // namespace vorna
