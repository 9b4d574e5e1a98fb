#pragma once
// The service's state as this program sees it: read from the state query
// (runCmd_ZtOne_getStatus) together with whether the service's API answered, and what follows
// from it: what keeps the service from this program, and what a tap on the service button does.
#include <optional>
#include <string>

#include "platform/platform.h"

namespace vorna {

enum class ServiceState {
    NotAsked,  // before the first state query
    Unknown,   // the state query failed
    Stopped,
    Running,
    // No service manager here knows the service (no such unit, no systemd) and its API
    // answers: it was started some other way (by hand, in a container, by another init). It
    // runs, and this program cannot start or stop it.
    RunningUnmanaged,
    // No service manager knows the service and its API does not answer: not installed, or
    // installed some other way and not running.
    NoService,
};

// The state after one state query, or none when the state is kept (a pending or unknown state
// value). The query's output has the form "STATE : 4 RUNNING" (its third piece says STOPPED or
// RUNNING). Logs the query's error, or the pieces of a state value of three pieces or more. A
// service that no service manager knows is taken as RunningUnmanaged or NoService by whether
// its API answered in the same refresh.
std::optional<ServiceState> serviceStateFor(const platform::CommandResult& query, bool apiAnswered);

// serviceStateFor for one refresh after another: a service that no service manager knows is a
// steady finding, so it is logged once when it begins or changes, not at every query.
class ServiceStateReader {
  public:
    std::optional<ServiceState> next(const platform::CommandResult& query, bool apiAnswered);

  private:
    std::optional<ServiceState> unmanaged_;  // the last such finding logged; none: none since
};

// What keeps the service from this program, as the line above the service button says it.
enum class ServiceProblem {
    None,
    NotInstalled,      // no unit and no home folder: ZeroTier One is not installed
    Stopped,           // installed and stopped: the service button starts it
    StoppedUnmanaged,  // installed some other way than as a systemd unit, and not running
};

// From the state, whether the service answered its API in the last refresh (with any status: a
// refused token still means it runs) and whether its home folder exists.
ServiceProblem serviceProblemFor(ServiceState state, bool answered, bool homeExists);

// What a tap on the service button does in state: nothing until the state is known.
struct ServiceTap {
    std::string verb;   // "start" or "stop"
    bool showControls;  // afterwards show (start) or hide (stop) the network controls
};
std::optional<ServiceTap> serviceTapFor(ServiceState state);

}  // namespace vorna
