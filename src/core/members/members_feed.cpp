/*
 * Counts the open windows per network and builds views of the watched networks, or of one network
 * on request. Both routes end in viewOf, which gets the data from membersView and compares its
 * neighbour error with the one kept for that network to decide whether to log. lock_ is held for
 * the two maps but not while a view is being built.
 */
#include "core/members/members_feed.h"

#include <utility>

#include "core/log/logger.h"

namespace vorna {

MembersFeed::MembersFeed(NeighbourSource source) : source_(std::move(source)) {}

void MembersFeed::watch(const std::string& networkId) {
    std::lock_guard guard(lock_);
    ++watched_[networkId];
}

void MembersFeed::unwatch(const std::string& networkId) {
    std::lock_guard guard(lock_);
    const auto found = watched_.find(networkId);
    // With two windows open the count is 2, and the first to close leaves 1. At 0 the kept error
    // goes too, so a table that still fails is logged again for the next window.
    if (found != watched_.end() && --found->second <= 0) {
        watched_.erase(found);
        lastErrors_.erase(networkId);
        tables_.forget(networkId);
    }
}

std::vector<MembersView> MembersFeed::collect(const NetworkList& networks, const PeerList& peers,
                                              const StatusSnapshot& status,
                                              std::chrono::system_clock::time_point now) {
    std::vector<std::string> ids;
    {
        // The ids are copied and the lock released first, because viewOf takes lock_ itself and a
        // std::mutex must not be locked twice by one thread.
        std::lock_guard guard(lock_);
        if (watched_.empty())
            return {};
        for (const auto& [id, windows] : watched_)
            ids.push_back(id);
    }
    std::vector<MembersView> views;
    views.reserve(ids.size());
    for (const std::string& id : ids)
        views.push_back(viewOf(id, networks, peers, status, now));
    return views;
}

MembersView MembersFeed::current(const std::string& networkId) {
    return viewOf(networkId, ztCtrlInfo.networks(), ztCtrlInfo.peers(), ztCtrlInfo.status(),
                  std::chrono::system_clock::now());
}

MembersView MembersFeed::viewOf(const std::string& networkId, const NetworkList& networks,
                                const PeerList& peers, const StatusSnapshot& status,
                                std::chrono::system_clock::time_point now) {
    MembersView view = membersView(networkId, networks, peers, status, source_, now, &tables_);
    const std::string error = view.neighbourError ? view.neighbourError->text : std::string();
    bool changed = false;
    {
        std::lock_guard guard(lock_);
        // A network without an entry starts with an empty string, so a first view without an error
        // logs nothing.
        std::string& last = lastErrors_[networkId];
        changed = last != error;
        last = error;
    }
    if (changed && !error.empty())
        LogError("members(" + networkId + ")->neighbours->Err:", error);
    else if (changed)
        LogInfo("members(" + networkId + ")->neighbours read again");
    return view;
}

}  // namespace vorna
