#pragma once
// What the members window of one network shows after a refresh: this node's own addresses on
// the network, the members seen, and the traffic of the network's adapter.
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "core/members/neighbour_source.h"
#include "core/members/network_members.h"
#include "core/service/context.h"
#include "core/traffic/rate_history.h"

namespace vorna {

struct MembersView {
    std::string networkId;
    std::string networkName;
    bool listed = false;  // the service lists the network (false: left, or not yet known)
    std::string ownNode;  // this node's address; empty before the first status
    std::vector<std::string> ownAddresses;  // the network's assigned addresses, no prefix length
    std::vector<NetworkMember> members;
    // Why the adapter's neighbour table could not be read; none when it was.
    std::optional<Error> neighbourError;
    std::vector<RateSample> traffic;  // the adapter's bytes per second, oldest first
};

// The members of each network's last neighbour table, kept so that a table that has not changed
// since the last cycle (the usual case) is not taken apart again. Any thread.
class MembersTableCache {
  public:
    std::vector<NetworkMember> membersInTable(const std::string& networkId,
                                              const std::vector<Neighbour>& neighbours,
                                              const std::string& ownNode);
    void forget(const std::string& networkId);

  private:
    struct Entry {
        std::vector<Neighbour> neighbours;
        std::string ownNode;
        std::vector<NetworkMember> members;
    };
    std::mutex lock_;
    std::map<std::string, Entry> entries_;
};

// The view of networkId from one moment's networks, peers and status, the adapter's
// neighbours read through source and its rates from the traffic sampler; cache, when given,
// keeps the table's members from one call to the next.
MembersView membersView(const std::string& networkId, const NetworkList& networks,
                        const PeerList& peers, const StatusSnapshot& status,
                        const NeighbourSource& source, std::chrono::system_clock::time_point now,
                        MembersTableCache* cache = nullptr);

}  // namespace vorna
