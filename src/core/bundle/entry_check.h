#pragma once
// Counts what an archive entry's content hands over, so that a file that grew or shrank on
// the way cannot put the archive's own layout out of step.
#include <string>

#include "core/bundle/archive.h"

namespace vorna {

class EntryCount {
  public:
    explicit EntryCount(const ArchiveEntry& entry) : entry_(entry) {}

    // A sink that counts and passes the bytes on to stream's write; more than the entry's size
    // fails.
    template <class Stream>
    ByteSink sink(Stream& stream) {
        return [this, &stream](std::string_view piece) -> Outcome {
            if (piece.size() > entry_.size - given_)
                return tooMuch();
            given_ += piece.size();
            return stream.write(piece);
        };
    }

    // Fails unless exactly the entry's size was handed over.
    Outcome check() const {
        if (given_ != entry_.size)
            return fail("archive: " + entry_.name + " gave " + std::to_string(given_) +
                        " bytes of " + std::to_string(entry_.size));
        return {};
    }

    uint64_t given() const { return given_; }

  private:
    Outcome tooMuch() const {
        return fail("archive: " + entry_.name + " gave more than its " +
                    std::to_string(entry_.size) + " bytes");
    }

    const ArchiveEntry& entry_;
    uint64_t given_ = 0;
};

}  // namespace vorna
