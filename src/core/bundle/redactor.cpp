/*
 * Collects incoming pieces in one buffer, overwrites the secrets found there and passes on only
 * the front of it. The unsent tail joins the next piece, so a secret cut in two can still be found
 * whole. finish must follow the last write, or that tail is lost.
 */
#include "core/bundle/redactor.h"

#include <algorithm>
#include <utility>

namespace vorna {

Redactor::Redactor(std::vector<std::string> secrets, ByteSink out) : out_(std::move(out)) {
    for (std::string& secret : secrets) {
        if (secret.empty())
            continue;
        holdBack_ = std::max(holdBack_, secret.size() - 1);
        secrets_.push_back(std::move(secret));
    }
}

void Redactor::mask() {
    for (const std::string& secret : secrets_) {
        for (size_t at = pending_.find(secret); at != std::string::npos;
             at = pending_.find(secret, at + secret.size())) {
            std::fill_n(pending_.begin() + static_cast<std::ptrdiff_t>(at), secret.size(), '*');
            ++masked_;
        }
    }
}

Outcome Redactor::write(std::string_view piece) {
    if (secrets_.empty())
        return out_(piece);
    pending_.append(piece);
    mask();
    if (pending_.size() <= holdBack_)
        return {};
    // With abcd as the one secret, holdBack_ is 3: xxab sends x and keeps xab; then cdyy makes
    // x****yy, which sends x*** and keeps *yy.
    const size_t ready = pending_.size() - holdBack_;
    Outcome sent = out_(std::string_view(pending_).substr(0, ready));
    pending_.erase(0, ready);
    return sent;
}

Outcome Redactor::finish() {
    if (pending_.empty())
        return {};
    mask();
    Outcome sent = out_(pending_);
    pending_.clear();
    return sent;
}

}  // namespace vorna
