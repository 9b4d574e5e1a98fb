#pragma once
// Rewriting a file so that it is never seen half-written: the new content goes to a new file
// in the same directory, which is then renamed over the old one. A crash or a full disk
// leaves the old file as it was.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>

#include "base/error.h"

namespace vorna {

// A new name beside target (target's name with a random suffix) that no other writer will
// pick, for the temporary file of a replacement.
std::filesystem::path temporaryPathBeside(const std::filesystem::path& target);

// Puts content at target, readable by the user alone, replacing whatever file is there: a
// new private file beside it, renamed over it. The folder must exist. On failure the
// temporary file is removed and target is as it was.
Outcome replacePrivateFile(const std::filesystem::path& target, std::string_view content);

// The last step, which puts the finished temporary file in the target's place.
using ReplaceStep =
    std::function<Outcome(const std::filesystem::path& from, const std::filesystem::path& to)>;

// Replaces the content of the existing file target (through a symbolic link, the file it
// points to), keeping its permission bits. Fails without creating anything when target does
// not exist. On any failure the temporary file is removed and target keeps its old content.
Outcome replaceFileContent(const std::filesystem::path& target, std::string_view content,
                           const ReplaceStep& replace);
Outcome replaceFileContent(const std::filesystem::path& target, std::string_view content);

// Creates target with content when nothing is there yet: its missing folders are made with
// 0755 and the file gets 0644 (the umask still takes its share). The content is complete
// before the file appears under its name. Gives false, having changed nothing, when a file
// appeared at target meanwhile (another instance of the program made it): the caller reads
// that one and tries again.
Result<bool> createFileWithContent(const std::filesystem::path& target, std::string_view content);

// Removes the temporary files that replaceFileContent and createFileWithContent leave beside
// target when the process dies between writing and renaming them, once they are older than
// maxAge (a younger one may belong to an update running right now). Only names of exactly our
// form that are regular files are touched; failures are left for the next time.
void removeStaleTemporaries(const std::filesystem::path& target,
                            std::chrono::seconds maxAge = std::chrono::minutes(1));

}  // namespace vorna
