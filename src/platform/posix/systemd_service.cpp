#include "platform/posix/systemd_service.h"

#include <unistd.h>

#include <vector>

#include "base/text.h"
#include "platform/posix/child_process.h"
#include "platform/posix/systemd_bus.h"

namespace vorna::platform {

namespace posix {

namespace {

// What systemctl says on a machine whose init is not systemd (a container, say).
constexpr std::string_view kNotBootedWithSystemd = "has not been booted with systemd";

// The lines of systemctl's answer (warnings may come before or after the state word).
std::vector<std::string_view> answerLines(std::string_view output) {
    std::vector<std::string_view> lines;
    forEachPiece(output, '\n', [&lines](std::string_view line) {
        if (const std::string_view text = trimmed(line); !text.empty())
            lines.push_back(text);
    });
    return lines;
}

// Text for error messages; the child process gets its arguments as a separate list, not this
// string.
std::string unitCommand(std::string_view verb) {
    return "systemctl " + std::string(verb) + " " + std::string(kServiceUnit);
}

// is-active says "inactive" both for a stopped unit and, before systemd 253, for one that
// does not exist; the load state tells them apart.
bool unitIsMissing(const std::string& systemctl) {
    const ChildRun run =
        runChild(systemctl, {"show", "--property=LoadState", "--value", std::string(kServiceUnit)});
    // A load state that could not be read counts as not missing, so the caller keeps the
    // "inactive" it already has.
    if (run.failure || run.signal != 0 || run.exitCode != 0)
        return false;
    for (const auto line : answerLines(run.output)) {
        if (line == "not-found")
            return true;
    }
    return false;
}

}  // namespace

// Matches the whole word. A unit that is reloading still counts as running, and a failed one as
// stopped. The nullopt for other words is also what lets querySystemctl pass over warning lines.
std::optional<std::string> windowsQueryText(std::string_view activeState) {
    std::string_view state;
    if (activeState == "active" || activeState == "reloading" || activeState == "refreshing") {
        state = "4  RUNNING";
    } else if (activeState == "inactive" || activeState == "failed") {
        state = "1  STOPPED";
    } else if (activeState == "activating") {
        state = "2  START_PENDING";
    } else if (activeState == "deactivating") {
        state = "3  STOP_PENDING";
    } else {
        return std::nullopt;
    }
    std::string text = "SERVICE_NAME: " + std::string(kServiceUnit) + "\n";
    text += "        TYPE               : 10  WIN32_OWN_PROCESS\n";
    text += "        STATE              : " + std::string(state) + "\n";
    return text;
}

CommandResult controlSystemdService(std::string_view verb, bool runningAsRoot,
                                    std::stop_token stop) {
    CommandResult result;
    // Only these two reach systemctl, which may run with root rights.
    if (verb != "start" && verb != "stop") {
        result.error = Error("unknown service command \"" + std::string(verb) + "\"");
        return result;
    }
    const auto systemctl = findOnPath("systemctl");
    if (!systemctl) {
        result.error = systemctl.error();
        return result;
    }
    ChildRun run;
    std::string commandLine = unitCommand(verb);
    if (runningAsRoot) {
        run = runChild(*systemctl, {std::string(verb), std::string(kServiceUnit)},
                       {.stop = std::move(stop)});
    } else {
        // A desktop user may not control a system service: pkexec asks for the rights. It is
        // given systemctl's full path, so its own search path plays no part.
        const auto pkexec = findOnPath("pkexec");
        if (!pkexec) {
            result.error = pkexec.error();
            return result;
        }
        commandLine = "pkexec " + commandLine;
        run = runChild(*pkexec, {*systemctl, std::string(verb), std::string(kServiceUnit)},
                       {.stop = std::move(stop)});
    }
    result.error = exitError(commandLine, run);
    result.output = std::move(run.output);
    return result;
}

CommandResult querySystemdServiceOverBus() {
    CommandResult result;
    const auto state = systemdUnitActiveState(kServiceUnit);
    if (!state) {
        result.error = Error("systemd: " + state.error().text);
        return result;
    }
    if (!*state) {
        result.error = Error("systemd: " + std::string(kServiceUnit) + ".service: no such unit",
                             ErrorKind::NoSuchService);
        return result;
    }
    std::optional<std::string> text = windowsQueryText(**state);
    if (!text) {
        result.error = Error("systemd: " + std::string(kServiceUnit) +
                             ".service: unexpected state \"" + **state + "\"");
        return result;
    }
    result.output = std::move(*text);
    return result;
}

CommandResult querySystemctl() {
    CommandResult result;
    const auto systemctl = findOnPath("systemctl");
    if (!systemctl) {
        // No systemd here (OpenRC, runit, a container): nothing manages the service as a unit.
        result.error = Error(systemctl.error().text, ErrorKind::NoSuchService);
        return result;
    }
    const std::string commandLine = unitCommand("is-active");
    ChildRun run = runChild(*systemctl, {"is-active", std::string(kServiceUnit)});
    result.output = std::move(run.output);

    // is-active exits with 3 for every state but active: only the answer tells.
    const bool answered =
        !run.failure && run.signal == 0 && (run.exitCode == 0 || run.exitCode == 3);
    if (!answered) {
        if (run.exitCode == 4) {
            result.error = Error(commandLine + ": no such unit", ErrorKind::NoSuchService);
        } else if (result.output.find(kNotBootedWithSystemd) != std::string::npos) {
            result.error =
                Error(commandLine + ": systemd is not running here", ErrorKind::NoSuchService);
        } else {
            result.error = exitError(commandLine, run).value_or(Error(commandLine + ": failed"));
        }
        return result;
    }
    std::optional<std::string> text;
    std::string_view state;
    for (const auto line : answerLines(result.output)) {
        text = windowsQueryText(line);
        if (text) {
            state = line;
            break;
        }
    }
    if (!text) {
        result.error = Error(commandLine + ": unexpected answer");
        return result;
    }
    if (state == "inactive" && unitIsMissing(*systemctl)) {
        result.error = Error(commandLine + ": no such unit", ErrorKind::NoSuchService);
        return result;
    }
    result.output = std::move(*text);
    return result;
}

}  // namespace posix

CommandResult serviceControl(std::string_view verb, std::stop_token stop) {
    return posix::controlSystemdService(verb, ::geteuid() == 0, std::move(stop));
}

CommandResult serviceQuery() {
    // A system without a system bus has no systemd to ask over it: systemctl gives the answer
    // there is.
    if (posix::systemBusConfigured())
        return posix::querySystemdServiceOverBus();
    return posix::querySystemctl();
}

}  // namespace vorna::platform
