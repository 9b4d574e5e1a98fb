#pragma once
// gzip compression of a finished log backup.
#include <filesystem>

#include "base/error.h"

namespace vorna {

// Writes source gzip-compressed (default level) to target with the permissions of source, then
// removes source. On failure a partly written target is removed and source is kept.
Outcome gzipFile(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace vorna
