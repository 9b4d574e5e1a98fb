#pragma once
// The service's files as the administrator touches them: never through a link, a junction or a
// second name of a file, so that nobody can turn the administrator's read or write to a file
// of their choosing.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorna::platform::win {

// Where the ZeroTier One service keeps its files, whatever the environment says.
std::filesystem::path standardServiceHome();

// The content of file, at most limit bytes, when it is a plain file at exactly that place: not
// a link, not reached through a junction, with no other name.
Result<std::string> readServiceFile(const std::filesystem::path& file, size_t limit);

// Puts content in place of target: a new file beside it (made by this call, checked to be at
// that place), flushed, then renamed over target. Nothing is left behind on failure.
Outcome installServiceFile(const std::filesystem::path& target, std::string_view content);

}  // namespace vorna::platform::win
