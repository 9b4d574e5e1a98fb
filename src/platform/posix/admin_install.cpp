// Installing a file into a folder only root may write, through pkexec.
#include "platform/admin_install.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/posix/admin_paths.h"
#include "platform/posix/child_process.h"

namespace vorna::platform {

AdminInstallResult installAsAdministrator(std::string_view content,
                                          const std::filesystem::path& target,
                                          std::stop_token stop) {
    AdminInstallResult result;
    if (!posix::isPlainAdminPath(target)) {
        result.error = posix::unplainAdminPath("the place to install it", target);
        return result;
    }
    const auto pkexec = posix::findOnPath("pkexec");
    if (!pkexec) {
        result.error = pkexec.error();
        return result;
    }
    // "--" ends the options: nothing of the path can be read as one. -T: the target is the
    // file itself, never a folder to copy into.
    const std::vector<std::string> command{
        posix::systemProgram("install"), "-m", "0644", "-T", "--", "/dev/stdin", target.string()};
    const posix::ChildRun run =
        posix::runChild(*pkexec, command, {.stop = std::move(stop), .input = content});
    if (!run.failure && run.signal == 0 &&
        (run.exitCode == posix::pkexecDismissed || run.exitCode == posix::pkexecNotAuthorised)) {
        result.refused = true;
        return result;
    }
    result.error =
        posix::exitError("pkexec install -m 0644 -T -- /dev/stdin " + target.string(), run);
    return result;
}

}  // namespace vorna::platform
