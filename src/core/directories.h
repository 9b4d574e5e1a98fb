#pragma once
// Making a directory with its missing parents, each new one with the permission bits asked for
// (as mkdir with that mode gives them: the process's umask still takes its share). Directories
// that already exist keep theirs.
#include <filesystem>
#include <system_error>
#include <vector>

namespace vorna {

inline std::error_code createDirectories(const std::filesystem::path& directory,
                                         std::filesystem::perms mode) {
    namespace fs = std::filesystem;
    std::error_code failure;
    std::vector<fs::path> missing;  // deepest first
    fs::path step = directory.lexically_normal();
    if (step.has_relative_path() && step.filename().empty())
        step = step.parent_path();  // "logs/" names the same directory as "logs"
    while (!step.empty()) {
        const fs::file_status status = fs::status(step, failure);
        if (fs::exists(status))
            break;
        if (failure && failure != std::errc::no_such_file_or_directory)
            return failure;
        missing.push_back(step);
        if (!step.has_relative_path())
            break;  // a root that does not exist: create_directory reports it
        step = step.parent_path();
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        failure.clear();
        const bool made = fs::create_directory(*it, failure);
        if (failure)
            return failure;
        if (!made)
            continue;  // another thread or process made it meanwhile
        // create_directory asks for every permission the umask allows; keep only mode's.
        const fs::perms given = fs::status(*it, failure).permissions();
        if (failure)
            return failure;
        fs::permissions(*it, given & mode, fs::perm_options::replace, failure);
        if (failure)
            return failure;
    }
    failure.clear();
    if (!fs::is_directory(directory, failure) && !failure)
        failure = std::make_error_code(std::errc::not_a_directory);
    return failure;
}

}  // namespace vorna
