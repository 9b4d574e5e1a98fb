#include "core/service/access_watch.h"

#include "core/log/logger.h"
#include "core/service/token_copy.h"

namespace vorna {

bool isTokenRefusal(const Outcome& outcome) {
    return !outcome && outcome.error().isHttpStatus(401);
}

AccessWatch::AccessWatch(bool tokenRead)
    : tokenRead_(tokenRead),
      problem_(tokenRead ? AccessProblem::None : AccessProblem::TokenUnreadable) {}

AccessProblem AccessWatch::afterRefresh(const Outcome& refreshed) {
    std::lock_guard guard(lock_);
    if (refreshed) {
        if (problem_ != AccessProblem::None)
            LogInfo("service access: the token is accepted");
        problem_ = AccessProblem::None;
        reloaded_ = false;
        return problem_;
    }
    if (!isTokenRefusal(refreshed))
        return problem_;
    if (!reloaded_) {
        reloaded_ = true;
        const Result<bool> changed = reloadToken();
        tokenRead_ = changed.has_value();
        if (changed && *changed)
            return problem_;
    }
    const AccessProblem now =
        tokenRead_ ? AccessProblem::TokenRefused : AccessProblem::TokenUnreadable;
    if (now != problem_) {
        LogError("service access:", refreshed.error(),
                 tokenRead_ ? ": the token is refused" : ": no token file could be read");
    }
    problem_ = now;
    return problem_;
}

void AccessWatch::tokenInstalled() {
    std::lock_guard guard(lock_);
    tokenRead_ = true;
    reloaded_ = true;  // the copy is the newest there is: a 401 to it is the answer
}

AccessProblem AccessWatch::problem() const {
    std::lock_guard guard(lock_);
    return problem_;
}

}  // namespace vorna
