// Reading the service's token file through pkexec.
#include "base/text.h"
#include "platform/platform.h"
#include "platform/posix/admin_paths.h"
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

AdminTokenRead readServiceTokenAsAdministrator(const std::filesystem::path& serviceHome,
                                               std::stop_token stop) {
    if (!posix::isPlainAdminPath(serviceHome))
        return ended(Ending::Failed, posix::unplainAdminPath("the service home", serviceHome).text);
    const auto pkexec = posix::findOnPath("pkexec");
    if (!pkexec)
        return ended(Ending::Unavailable, pkexec.error().text);

    const std::string tokenFile = (serviceHome / "authtoken.secret").string();
    const std::string cat = posix::systemProgram("cat");
    const std::string commandLine = "pkexec " + cat + " " + tokenFile;
    posix::ChildRun run = posix::runChild(
        *pkexec, {cat, tokenFile},
        {.separateErrorOutput = true, .outputLimit = adminReadLimit, .stop = std::move(stop)});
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

std::optional<int> runAdministratorAction(int /*argc*/, const char* const* /*argv*/) {
    return std::nullopt;  // pkexec runs the system's own programs: no helper of ours
}

namespace {
// text as one word of a POSIX shell's command line: unchanged when it holds only characters no
// shell treats specially, otherwise in single quotes, each quote in it written as '\''.
std::string shellWord(std::string_view text) {
    const bool plain = !text.empty() && text.find_first_not_of(
                                            "abcdefghijklmnopqrstuvwxyz"
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789@%+=:,./-_") == std::string_view::npos;
    if (plain)
        return std::string(text);
    std::string word = "'";
    for (const char c : text) {
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    return word + "'";
}
}  // namespace

std::string manualTokenCopyCommand(const std::filesystem::path& serviceHome) {
    // "--": a home that starts with "-" is still the file to copy, not an option of cp.
    return "sudo cp -- " + shellWord((serviceHome / "authtoken.secret").native()) +
           " ~/.zeroTierOneAuthToken && sudo chown \"$USER\": ~/.zeroTierOneAuthToken && "
           "chmod 600 ~/.zeroTierOneAuthToken";
}

}  // namespace vorna::platform
