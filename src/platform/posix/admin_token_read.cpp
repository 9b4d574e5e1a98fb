// Reading the service's token file through pkexec.
#include "base/text.h"
#include "platform/platform.h"
#include "platform/posix/child_process.h"

namespace vorna::platform {

namespace {

using Ending = AdminTokenRead::Ending;

// The last line that says something: the reason pkexec or cat gave.
std::string lastLine(std::string_view text) {
    text = trimmed(text, "\n\r ");
    const size_t start = text.rfind('\n');
    return std::string(start == std::string_view::npos ? text : text.substr(start + 1));
}

AdminTokenRead ended(Ending ending, std::string reason) {
    AdminTokenRead read;
    read.ending = ending;
    read.reason = std::move(reason);
    return read;
}

}  // namespace

AdminTokenRead readServiceTokenAsAdministrator(const std::filesystem::path& serviceHome) {
    const std::string home = serviceHome.string();
    bool plain = serviceHome.is_absolute() && serviceHome == serviceHome.lexically_normal();
    for (const char c : home)
        plain = plain && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
    if (!plain) {
        return ended(Ending::Failed,
                     "the service home \"" + home + "\" is not an absolute, normalised path");
    }
    const auto pkexec = posix::findOnPath("pkexec");
    if (!pkexec)
        return ended(Ending::Unavailable, pkexec.error().text);

    const std::string tokenFile = (serviceHome / "authtoken.secret").string();
    const std::string cat = posix::systemProgram("cat");
    const std::string commandLine = "pkexec " + cat + " " + tokenFile;
    posix::ChildRun run = posix::runChild(
        *pkexec, {cat, tokenFile}, {.separateErrorOutput = true, .outputLimit = adminReadLimit});
    if (run.failure)
        return ended(Ending::Failed, run.failure->text);
    if (run.outputTooLarge) {
        return ended(Ending::Failed, commandLine + ": more than " + std::to_string(adminReadLimit) +
                                         " bytes printed");
    }
    if (run.signal != 0) {
        return ended(Ending::Failed,
                     commandLine + ": terminated by signal " + std::to_string(run.signal));
    }
    const std::string said = lastLine(run.errorOutput);
    const auto withReason = [&](std::string text) {
        return said.empty() ? text : text + ": " + said;
    };
    switch (run.exitCode) {
        case 0: {
            AdminTokenRead read;
            read.ending = Ending::Read;
            read.token = std::move(run.output);
            return read;
        }
        case posix::pkexecDismissed:
            return ended(Ending::Cancelled, withReason(commandLine + ": dismissed"));
        case posix::pkexecNotAuthorised:
            return ended(Ending::NotAuthorised, withReason(commandLine + ": not authorised"));
        default:
            return ended(Ending::Failed,
                         withReason(commandLine + ": exit status " + std::to_string(run.exitCode)));
    }
}

bool canAskForAdminRights() {
    return posix::findOnPath("pkexec").has_value();
}

std::string manualTokenCopyCommand(const std::filesystem::path& serviceHome) {
    return "sudo cp " + (serviceHome / "authtoken.secret").string() +
           " ~/.zeroTierOneAuthToken && sudo chown \"$USER\": ~/.zeroTierOneAuthToken && "
           "chmod 600 ~/.zeroTierOneAuthToken";
}

}  // namespace vorna::platform
