// Installing a file into a folder only root may write, through pkexec.
#include "platform/admin_install.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/posix/admin_paths.h"
#include "platform/posix/child_process.h"

namespace vorna::platform {

AdminInstallResult installAsAdministrator(const std::filesystem::path& source,
                                          const std::filesystem::path& target,
                                          std::stop_token stop) {
    AdminInstallResult result;
    for (const auto& [role, path] : {std::pair{"the file to install", &source},
                                     std::pair{"the place to install it", &target}}) {
        if (!posix::isPlainAdminPath(*path)) {
            result.error = posix::unplainAdminPath(role, *path);
            return result;
        }
    }
    const auto pkexec = posix::findOnPath("pkexec");
    if (!pkexec) {
        result.error = pkexec.error();
        return result;
    }
    // "--" ends the options: nothing of the paths can be read as one.
    const std::vector<std::string> command{
        posix::systemProgram("install"), "-m", "0644", "--", source.string(), target.string()};
    const posix::ChildRun run = posix::runChild(*pkexec, command, {.stop = std::move(stop)});
    if (!run.failure && run.signal == 0 &&
        (run.exitCode == posix::pkexecDismissed || run.exitCode == posix::pkexecNotAuthorised)) {
        result.refused = true;
        return result;
    }
    result.error = posix::exitError(
        "pkexec install -m 0644 -- " + source.string() + " " + target.string(), run);
    return result;
}

}  // namespace vorna::platform
