#pragma once
// What is left to send of a list of pieces, for TcpConnection::sendAll on every system: which
// piece comes next and how much of it went out already.
#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

namespace vorna::platform {

class PendingPieces {
  public:
    explicit PendingPieces(std::span<const std::string_view> pieces) : pieces_(pieces) {}

    // True when every byte has gone out; passes over the pieces sent whole (and empty ones).
    bool done() {
        while (piece_ < pieces_.size() && offset_ == pieces_[piece_].size()) {
            ++piece_;
            offset_ = 0;
        }
        return piece_ == pieces_.size();
    }

    // The next pieces, as many as into holds, the first of them without what of it went out;
    // how many were written. After done() returned false.
    size_t next(std::span<std::string_view> into) const {
        size_t count = 0;
        for (size_t i = piece_; i < pieces_.size() && count < into.size(); ++i, ++count)
            into[count] = pieces_[i].substr(i == piece_ ? offset_ : 0);
        return count;
    }

    // sent bytes of the next pieces went out.
    void advance(size_t sent) {
        while (sent > 0) {
            const size_t step = std::min(sent, pieces_[piece_].size() - offset_);
            offset_ += step;
            sent -= step;
            if (offset_ == pieces_[piece_].size() && sent > 0) {
                ++piece_;
                offset_ = 0;
            }
        }
    }

  private:
    std::span<const std::string_view> pieces_;
    size_t piece_ = 0;
    size_t offset_ = 0;  // into pieces_[piece_]
};

}  // namespace vorna::platform
