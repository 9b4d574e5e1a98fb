// Reading the service's token file through pkexec, and the private files a copy of it goes to.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/child_process.h"

namespace vorna::platform {

namespace {

using Ending = AdminTokenRead::Ending;

// The last line that says something: the reason pkexec or cat gave.
std::string lastLine(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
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
    posix::BoundedRun run = posix::runChildBounded(*pkexec, {cat, tokenFile}, adminReadLimit);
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

std::string manualTokenCopyCommand(const std::filesystem::path& serviceHome) {
    return "sudo cp " + (serviceHome / "authtoken.secret").string() +
           " ~/.zeroTierOneAuthToken && sudo chown \"$USER\": ~/.zeroTierOneAuthToken && "
           "chmod 600 ~/.zeroTierOneAuthToken";
}

Outcome writeNewPrivateFile(const std::filesystem::path& path, std::string_view content) {
    // O_EXCL with O_NOFOLLOW: a file or link put there by someone else is never written
    // through; 0600 from the first moment, so nobody else can open it in between.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        const int code = errno;
        return fail("create " + path.string() + ": " + errnoText(code), errnoKind(code));
    }
    const auto failed = [&](const char* step) {
        const int code = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return fail(std::string(step) + " " + path.string() + ": " + errnoText(code),
                    errnoKind(code));
    };
    while (!content.empty()) {
        const ssize_t put = ::write(fd, content.data(), content.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return failed("write");
        content.remove_prefix(static_cast<size_t>(put));
    }
    if (::fsync(fd) != 0)
        return failed("sync");
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(path.c_str());
        return fail("close " + path.string() + ": " + errnoText(code), errnoKind(code));
    }
    return {};
}

}  // namespace vorna::platform
