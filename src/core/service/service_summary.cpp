/*
 * Boils one refresh down to a single look, and compares successive refreshes to list what changed.
 * lookOf keeps no state, while ServiceChangeWatch carries the running state, access problem and
 * networks from one call of next to the following one, so snapshots must be passed in the order
 * they were taken.
 */
#include "core/service/service_summary.h"

#include <map>

namespace vorna {

bool needsAttention(std::string_view networkStatus) {
    static constexpr std::string_view stuck[] = {"ACCESS_DENIED", "NOT_FOUND", "PORT_ERROR",
                                                 "CLIENT_TOO_OLD", "AUTHENTICATION_REQUIRED"};
    for (const std::string_view status : stuck) {
        if (networkStatus == status)
            return true;
    }
    return false;
}

ServiceLook lookOf(const ServiceSnapshot& snapshot) {
    if (snapshot.access != AccessProblem::None)
        return ServiceLook::Attention;
    // An unknown running state is not equal to false, so a service that answered still goes on to
    // the network check.
    if (!snapshot.reachable || snapshot.running == false)
        return ServiceLook::Unreachable;
    bool anyOk = false;
    if (snapshot.networks) {
        for (const SZtNetwok& network : *snapshot.networks) {
            // One stuck network outweighs any OK one: OK followed by PORT_ERROR gives Attention.
            if (needsAttention(network.Status))
                return ServiceLook::Attention;
            anyOk = anyOk || network.Status == "OK";
        }
    }
    return anyOk ? ServiceLook::AllOk : ServiceLook::NoNetworkOk;
}

std::vector<ServiceChange> ServiceChangeWatch::next(const ServiceSnapshot& snapshot) {
    using Kind = ServiceChange::Kind;
    std::vector<ServiceChange> changes;
    // An unreachable refresh leaves no list, so the next one has nothing to compare with and
    // reports no status change.
    const NetworkList seen =
        snapshot.reachable && snapshot.networks ? snapshot.networks : NetworkList();
    if (first_) {
        first_ = false;
        running_ = snapshot.running;
        access_ = snapshot.access;
        networks_ = seen;
        return changes;
    }

    if (snapshot.running && running_ && *snapshot.running != *running_)
        changes.push_back({*snapshot.running ? Kind::ServiceStarted : Kind::ServiceStopped});
    // Unknown keeps the old state: true, unknown, false reports ServiceStopped once, at the third
    // refresh.
    if (snapshot.running)
        running_ = snapshot.running;

    if (snapshot.access != AccessProblem::None && access_ == AccessProblem::None)
        changes.push_back({Kind::AccessLost});
    access_ = snapshot.access;

    if (seen && networks_) {
        // The map points into *networks_, so networks_ may be replaced only after the loops.
        std::map<std::string, const SZtNetwok*> before;
        for (const SZtNetwok& network : *networks_)
            before[network.Id] = &network;
        for (const SZtNetwok& network : *seen) {
            const auto found = before.find(network.Id);
            if (found == before.end() || found->second->Status == network.Status)
                continue;
            // A network that lost its configuration may come without its name.
            const std::string& name = network.Name.empty() ? found->second->Name : network.Name;
            changes.push_back({Kind::NetworkStatus, network.Id, name, network.Status});
        }
    }
    networks_ = seen;
    return changes;
}

}  // namespace vorna
