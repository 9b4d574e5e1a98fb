#pragma once
// An archive entry of a given text, handed to the archive in uneven pieces, as a file read would
// give them.
#include <string>
#include <string_view>
#include <utility>

#include "core/bundle/archive.h"

namespace vorna::test {

inline ArchiveEntry text(std::string name, std::string content) {
    ArchiveEntry entry;
    entry.name = std::move(name);
    entry.size = content.size();
    entry.modified = 1700000000;
    entry.content = [content](const ByteSink& sink) -> Outcome {
        for (size_t at = 0; at < content.size(); at += 333) {
            if (Outcome done = sink(std::string_view(content).substr(at, 333)); !done)
                return done;
        }
        return {};
    };
    return entry;
}

}  // namespace vorna::test
