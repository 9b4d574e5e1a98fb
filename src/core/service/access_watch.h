#pragma once
// Whether the service lets this program in: from the start-up's token load and each refresh.
#include <mutex>

#include "base/error.h"
#include "core/service/service_summary.h"

namespace vorna {

class AccessWatch {
  public:
    // tokenRead: whether start-up read a token file.
    explicit AccessWatch(bool tokenRead);

    // After each refresh of the service's data. On a 401 the token files are first read again,
    // once (a copy may have been renewed by hand); when that changes the token, the next
    // refresh tells. The 401 is logged once when the problem begins, and its end once; other
    // failures leave the problem as it is (a stopped service says nothing about the token).
    AccessProblem afterRefresh(const Outcome& refreshed);

    // The user's copy was just installed into the context: the next refresh tells.
    void tokenInstalled();

    AccessProblem problem() const;

  private:
    mutable std::mutex lock_;
    bool tokenRead_;
    bool reloaded_ = false;  // the files were read again since the last accepted refresh
    AccessProblem problem_;
};

// Whether an outcome is the service refusing the token.
bool isTokenRefusal(const Outcome& outcome);

}  // namespace vorna
