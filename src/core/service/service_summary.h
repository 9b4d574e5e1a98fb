#pragma once
// The service at a glance, from one refresh: how the tray shows it, and which changes between
// two refreshes are worth a desktop notification.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/service/context.h"

namespace vorna {

// Why the service does not let this program in.
enum class AccessProblem {
    None,
    TokenUnreadable,  // no token file could be read
    TokenRefused,     // the service answered 401 to the token that was read
};

// What one refresh learnt.
struct ServiceSnapshot {
    bool reachable = false;       // the service answered the refresh's requests
    std::optional<bool> running;  // the state query: RUNNING (true), STOPPED (false), or unknown
    AccessProblem access = AccessProblem::None;
    NetworkList networks;  // meaningful only when reachable
};

enum class ServiceLook {
    Unreachable,  // stopped, or not answering
    NoNetworkOk,  // running, but no network is OK yet
    AllOk,        // running, a network is OK and none needs attention
    Attention,    // a network needs the user (or the service refuses the token)
};

// ACCESS_DENIED, NOT_FOUND, PORT_ERROR, CLIENT_TOO_OLD and AUTHENTICATION_REQUIRED (waiting for
// the user's authorisation): states that do not pass by themselves.
bool needsAttention(std::string_view networkStatus);

ServiceLook lookOf(const ServiceSnapshot& snapshot);

// A change between two refreshes.
struct ServiceChange {
    enum class Kind { NetworkStatus, ServiceStarted, ServiceStopped, AccessLost };
    ServiceChange(Kind what, std::string id = {}, std::string name = {}, std::string newStatus = {})
        : kind(what),
          networkId(std::move(id)),
          networkName(std::move(name)),
          status(std::move(newStatus)) {}

    Kind kind;
    std::string networkId;  // NetworkStatus: the network, its name and its new status
    std::string networkName;
    std::string status;
    bool operator==(const ServiceChange&) const = default;
};

// Compares each refresh with the one before. The first refresh only sets the scene: nothing
// is reported at start-up. A network's status counts when the service answered both times
// and the network was there both times (joining and leaving are the user's own doing).
class ServiceChangeWatch {
  public:
    std::vector<ServiceChange> next(const ServiceSnapshot& snapshot);

  private:
    bool first_ = true;
    std::optional<bool> running_;  // the last known state
    AccessProblem access_ = AccessProblem::None;
    NetworkList networks_;  // of the last refresh that reached the service; else none
};

}  // namespace vorna
