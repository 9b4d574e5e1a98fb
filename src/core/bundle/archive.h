#pragma once
// Archives written as a stream, entry after entry, with nothing held in memory but the piece
// at hand: a gzip-compressed tar in the POSIX ustar form, and a zip of deflated entries.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/compression/deflate_stream.h"
#include "platform/platform.h"

namespace vorna {

struct ArchiveEntry {
    std::string name;   // the path inside the archive, folders separated by '/'
    uint64_t size = 0;  // exactly the bytes content hands over
    std::time_t modified = 0;
    // Hands the entry's bytes to the sink, in pieces.
    std::function<Outcome(const ByteSink&)> content;
};

// The entries, in this order, under one folder of their own (folder/name) written into out.
// Fails when an entry hands over another number of bytes than its size, when a name does not
// fit the form (ustar: 255 bytes; both: no "..", no leading '/'), or when out fails.
Outcome writeTarGz(const std::string& folder, const std::vector<ArchiveEntry>& entries,
                   const ByteSink& out);
// zip has no zip64 here: an entry of 4 GiB or more fails.
Outcome writeZip(const std::string& folder, const std::vector<ArchiveEntry>& entries,
                 const ByteSink& out);

// Writes the archive of the form to target through a temporary file beside it, readable by
// the user alone, which then replaces target; on failure, or when stop is requested on the
// way, target is as it was.
Outcome writeArchiveFile(const std::filesystem::path& target, platform::ArchiveForm form,
                         const std::string& folder, const std::vector<ArchiveEntry>& entries,
                         std::stop_token stop = {});

// Whether name may stand in an archive: relative, '/'-separated, no empty, "." or ".." step.
bool isArchiveName(std::string_view name);

}  // namespace vorna
