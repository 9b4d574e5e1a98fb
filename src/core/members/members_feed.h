#pragma once
// The members views between the refresh thread and the open members windows. A cycle reads
// neighbour tables only for the networks whose window is open: with every window closed, a
// cycle's share is one look at an empty set.
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/members/members_view.h"

namespace vorna {

class MembersFeed {
  public:
    explicit MembersFeed(NeighbourSource source = neighbourSourceFromEnvironment());

    // A window of networkId opens or closes. Several windows of one network count apart.
    void watch(const std::string& networkId);
    void unwatch(const std::string& networkId);

    // Refresh thread: the view of every watched network from one moment's answers; empty
    // while nothing is watched. A neighbour table that cannot be read is logged when its error
    // first shows and when it is read again, not every cycle.
    std::vector<MembersView> collect(
        const NetworkList& networks, const PeerList& peers, const StatusSnapshot& status,
        std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    // The view of one network from the context's latest answers (a window that opens shows it
    // before the next cycle). Any thread.
    MembersView current(const std::string& networkId);

  private:
    MembersView viewOf(const std::string& networkId, const NetworkList& networks,
                       const PeerList& peers, const StatusSnapshot& status,
                       std::chrono::system_clock::time_point now);

    NeighbourSource source_;
    MembersTableCache tables_;
    std::mutex lock_;  // guards watched_ and lastErrors_
    std::map<std::string, int> watched_;
    std::map<std::string, std::string> lastErrors_;  // by network id: the error last logged
};

}  // namespace vorna
