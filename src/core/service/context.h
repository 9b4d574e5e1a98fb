#pragma once
// The service context ztCtrlInfo: how to reach the service and what it last answered.
//
// BaseURL is written once by ztLoadCfg, before any thread that reads it starts (the refresh
// loop and the workers come later; the traffic sampler, started earlier, never reads it), and
// is read without a lock afterwards. The token, Status, Networks, Peers and curNwid are guarded
// by the context lock (the token is loaded again when the user gets a fresh copy of it), which
// is held only to copy or replace a value: readers get shared snapshots that are never changed
// in place.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/service/records.h"

namespace vorna {

using NetworkList = std::shared_ptr<const std::vector<SZtNetwok>>;
using PeerList = std::shared_ptr<const std::vector<SZtPeer>>;
using StatusSnapshot = std::shared_ptr<const SZtStatus>;

inline constexpr const char* defaultBaseURL = "http://127.0.0.1:9993";

class SZtCtrl {
  public:
    SZtCtrl();

    std::string BaseURL;

    std::string token() const;
    void setToken(std::string token);

    StatusSnapshot status() const;
    NetworkList networks() const;
    PeerList peers() const;
    std::string curNwid() const;

    void setStatus(SZtStatus status);
    void setNetworks(std::vector<SZtNetwok> networks);
    void setPeers(std::vector<SZtPeer> peers);
    void setCurNwid(std::string id);

    // Back to the values the process starts with (tests use this between cases).
    void reset();

  private:
    mutable std::mutex lock_;  // the context lock
    std::string Token;
    StatusSnapshot Status;
    NetworkList Networks;
    PeerList Peers;
    std::string curNwid_;
};

extern SZtCtrl ztCtrlInfo;

// Loaded once at start-up and never changed afterwards.
extern SZtConfig ztConfig;
extern std::vector<SZtSave> ztSaves;

}  // namespace vorna
