/*
 * Keeps the process-wide service context and hands out its parts as shared, immutable snapshots.
 * Setters build the new value first and swap a pointer under the lock; getters copy that pointer,
 * so a reader keeps its snapshot alive while a newer one takes its place.
 */
#include "core/service/context.h"

#include "core/build_settings.h"

namespace vorna {

SZtCtrl ztCtrlInfo;
SZtConfig ztConfig;
std::vector<SZtSave> ztSaves;

SZtCtrl::SZtCtrl() {
    reset();
}

// The constructor runs this too, so start and reset give equal values. The snapshots become empty
// objects, not null pointers. BaseURL is set outside the lock, so no other thread may be reading
// it during a reset.
void SZtCtrl::reset() {
    BaseURL = defaultBaseURL;
    std::lock_guard guard(lock_);
    Token = build::fallbackToken;
    Status = std::make_shared<const SZtStatus>();
    Networks = std::make_shared<const std::vector<SZtNetwok>>();
    Peers = std::make_shared<const std::vector<SZtPeer>>();
    curNwid_.clear();
}

// Returns a copy, because setToken may replace the string once the lock is released.
std::string SZtCtrl::token() const {
    std::lock_guard guard(lock_);
    return Token;
}

void SZtCtrl::setToken(std::string token) {
    std::lock_guard guard(lock_);
    Token = std::move(token);
}

StatusSnapshot SZtCtrl::status() const {
    std::lock_guard guard(lock_);
    return Status;
}

NetworkList SZtCtrl::networks() const {
    std::lock_guard guard(lock_);
    return Networks;
}

PeerList SZtCtrl::peers() const {
    std::lock_guard guard(lock_);
    return Peers;
}

std::string SZtCtrl::curNwid() const {
    std::lock_guard guard(lock_);
    return curNwid_;
}

void SZtCtrl::setStatus(SZtStatus status) {
    // Allocated before locking, so that readers do not wait for it.
    auto fresh = std::make_shared<const SZtStatus>(std::move(status));
    std::lock_guard guard(lock_);
    Status = std::move(fresh);
}

void SZtCtrl::setNetworks(std::vector<SZtNetwok> networks) {
    auto fresh = std::make_shared<const std::vector<SZtNetwok>>(std::move(networks));
    std::lock_guard guard(lock_);
    Networks = std::move(fresh);
}

void SZtCtrl::setPeers(std::vector<SZtPeer> peers) {
    auto fresh = std::make_shared<const std::vector<SZtPeer>>(std::move(peers));
    std::lock_guard guard(lock_);
    Peers = std::move(fresh);
}

void SZtCtrl::setCurNwid(std::string id) {
    std::lock_guard guard(lock_);
    curNwid_ = std::move(id);
}

}  // namespace vorna
