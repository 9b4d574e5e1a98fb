/*
 * Builds one network's view in stages, returning early with what is filled in so far when the
 * network is not listed, has no adapter name or its neighbour table cannot be read. The table's
 * members come through the cache, which reuses its last result while the table and the own node
 * stay the same. Peer data is joined afterwards on the copy the cache returned, so the cache holds
 * no paths or latencies.
 */
#include "core/members/members_view.h"

#include "core/traffic/net_io_stats.h"
#include "platform/platform.h"

namespace vorna {

std::vector<NetworkMember> MembersTableCache::membersInTable(
    const std::string& networkId, const std::vector<Neighbour>& neighbours,
    const std::string& ownNode) {
    {
        std::lock_guard guard(lock_);
        const auto found = entries_.find(networkId);
        // The own node is compared as well because it is left out of the members: the same table
        // can give another list once the first status names it.
        if (found != entries_.end() && found->second.ownNode == ownNode &&
            found->second.neighbours == neighbours)
            return found->second.members;
    }
    // Made without the lock, so lookups for other networks need not wait; two threads may both do
    // the work, and the later store stays. The qualifier picks the free function, which this
    // method's name hides.
    std::vector<NetworkMember> members = vorna::membersInTable(networkId, neighbours, ownNode);
    std::lock_guard guard(lock_);
    entries_[networkId] = Entry{neighbours, ownNode, members};
    return members;
}

void MembersTableCache::forget(const std::string& networkId) {
    std::lock_guard guard(lock_);
    entries_.erase(networkId);
}

MembersView membersView(const std::string& networkId, const NetworkList& networks,
                        const PeerList& peers, const StatusSnapshot& status,
                        const NeighbourSource& source, std::chrono::system_clock::time_point now,
                        MembersTableCache* cache) {
    MembersView view;
    view.networkId = networkId;
    if (status)
        view.ownNode = status->Address;
    const SZtNetwok* network = nullptr;
    if (networks) {
        for (const SZtNetwok& candidate : *networks) {
            if (candidate.Id == networkId) {
                network = &candidate;
                break;
            }
        }
    }
    if (network == nullptr)
        return view;
    view.listed = true;
    view.networkName = network->Name;
    for (const std::string& address : network->AssignedAddresses)
        view.ownAddresses.emplace_back(withoutPrefixLength(address));

    // The service names the network's adapter once it has made it.
    if (network->PortDeviceName.empty())
        return view;
    const std::string adapter =
        platform::adapterNameOfNetwork(network->Id, network->PortDeviceName);
    // Taken before the table is read, so a read error still leaves the rates in the view.
    view.traffic = lookupTrafficRates(adapter);
    Result<std::vector<Neighbour>> neighbours = source(adapter);
    if (!neighbours) {
        view.neighbourError = neighbours.error();
        return view;
    }
    static const std::vector<SZtPeer> noPeers;
    const int64_t nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    view.members = cache != nullptr ? cache->membersInTable(networkId, *neighbours, view.ownNode)
                                    : membersInTable(networkId, *neighbours, view.ownNode);
    joinPeers(view.members, peers ? *peers : noPeers, nowMs);
    return view;
}

}  // namespace vorna
