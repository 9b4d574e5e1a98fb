// Installing a file into a folder only root may write, through pkexec.
#include "platform/admin_install.h"

#include <string>
#include <vector>

#include "platform/posix/child_process.h"

namespace vorna::platform {

namespace {
// pkexec's own exit codes: the dialog was dismissed (126), or the user is not authorised or
// failed to authenticate (127). The command never ran.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorised = 127;
}  // namespace

AdminInstallResult installAsAdministrator(const std::filesystem::path& source,
                                          const std::filesystem::path& target) {
    AdminInstallResult result;
    const auto pkexec = posix::findOnPath("pkexec");
    if (!pkexec) {
        result.error = pkexec.error();
        return result;
    }
    const auto install = posix::findOnPath("install");
    if (!install) {
        result.error = install.error();
        return result;
    }
    const std::vector<std::string> command{*install, "-m", "0644", source.string(),
                                           target.string()};
    const posix::ChildRun run = posix::runChild(*pkexec, command);
    if (!run.failure && run.signal == 0 &&
        (run.exitCode == kPkexecDismissed || run.exitCode == kPkexecNotAuthorised)) {
        result.refused = true;
        return result;
    }
    result.error =
        posix::exitError("pkexec install -m 0644 " + source.string() + " " + target.string(), run);
    return result;
}

}  // namespace vorna::platform
