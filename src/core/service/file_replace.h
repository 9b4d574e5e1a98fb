#pragma once
// Rewriting a file so that it is never seen half-written: the new content goes to a new file
// in the same directory, which is then renamed over the old one. A crash or a full disk
// leaves the old file as it was.
#include <filesystem>
#include <functional>
#include <string_view>

#include "core/error.h"

namespace vorna {

// A new name beside target (target's name with a random suffix) that no other writer will
// pick, for the temporary file of a replacement.
std::filesystem::path temporaryPathBeside(const std::filesystem::path& target);

// The last step, which puts the finished temporary file in the target's place.
using ReplaceStep =
    std::function<Outcome(const std::filesystem::path& from, const std::filesystem::path& to)>;

// Replaces the content of the existing file target (through a symbolic link, the file it
// points to), keeping its permission bits. Fails without creating anything when target does
// not exist. On any failure the temporary file is removed and target keeps its old content.
Outcome replaceFileContent(const std::filesystem::path& target, std::string_view content,
                           const ReplaceStep& replace);
Outcome replaceFileContent(const std::filesystem::path& target, std::string_view content);

}  // namespace vorna
