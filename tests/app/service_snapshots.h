#pragma once
// What one refresh learnt, as the tray's and the notifications' tests give it.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/service/service_summary.h"

namespace vorna::test {

inline SZtNetwok network(std::string id, std::string name, std::string status,
                         std::vector<std::string> addresses = {}) {
    SZtNetwok n;
    n.Id = std::move(id);
    n.Name = std::move(name);
    n.Status = std::move(status);
    for (auto& address : addresses)
        n.AssignedAddresses.push_back(std::move(address));
    n.AssignedAddresses.isNull = false;
    return n;
}

// The service runs and answers with these networks.
inline ServiceSnapshot running(std::vector<SZtNetwok> networks) {
    return {true, true, AccessProblem::None,
            std::make_shared<const std::vector<SZtNetwok>>(std::move(networks))};
}

inline const ServiceSnapshot stopped{false, false, AccessProblem::None, nullptr};

}  // namespace vorna::test
