// The ZeroTier One Windows service through the net and sc commands.
#include "platform/win/service_control.h"

#include <windows.h>

#include "platform/win/child_process.h"
#include "platform/win/elevation.h"
#include "platform/win/text_conversion.h"

namespace vorna::platform {

namespace win {

namespace {

using namespace std::chrono_literals;

// Starting or stopping a service takes the service's own time; net waits for it.
constexpr auto kNetPatience = 120s;

CommandResult failed(std::string text) {
    CommandResult result;
    result.error = Error(std::move(text));
    return result;
}

Result<std::filesystem::path> systemTool(const wchar_t* name) {
    const auto folder = systemFolder();
    if (!folder)
        return std::unexpected(folder.error());
    return std::filesystem::path(*folder) / name;
}

}  // namespace

CommandResult controlService(std::string_view verb, const std::filesystem::path& net,
                             bool elevated) {
    // Only these two reach net, which runs with administrator rights.
    if (verb != "start" && verb != "stop")
        return failed("unknown service command \"" + std::string(verb) + "\"");
    if (elevated)
        return runProgramAt(net.native(), "net", verb, kServiceName, true);

    const std::string commandText = "net " + std::string(verb) + " " + std::string(kServiceName);
    const std::wstring parameters = toWide(std::string(verb) + " " + std::string(kServiceName));
    ElevatedStart started = startElevated(net, parameters);
    switch (started.ending) {
        case ElevatedStart::Ending::Started:
            break;
        case ElevatedStart::Ending::Cancelled:
            return failed(commandText + ": the administrator's prompt was dismissed");
        case ElevatedStart::Ending::NotAuthorised:
            return failed(commandText + ": not authorised: " + started.reason);
        case ElevatedStart::Ending::Failed:
            return failed(commandText + ": " + started.reason);
    }
    const auto exitCode = waitForExit(started.process.get(), kNetPatience);
    if (!exitCode)
        return failed("wait for " + commandText + ": " + exitCode.error().text);
    if (*exitCode != 0)
        return failed(commandText + ": exit status " + std::to_string(*exitCode));
    return {};
}

CommandResult queryService(const std::filesystem::path& sc) {
    CommandResult result = runProgramAt(sc.native(), "sc", "query", kServiceName, true);
    // sc ends with the system's error code: that of a service the service manager does not
    // know (ZeroTier One not installed, or run by hand) is a finding, not a failed query.
    if (result.error && result.error->text.ends_with(
                            ": exit status " + std::to_string(ERROR_SERVICE_DOES_NOT_EXIST))) {
        result.error = Error(result.error->text + ": no such service", ErrorKind::NoSuchService);
    }
    return result;
}

}  // namespace win

// net start and net stop end on their own; the consent prompt is the system's and is answered or
// dismissed by the user.
CommandResult serviceControl(std::string_view verb, std::stop_token /*stop*/) {
    const auto net = win::systemTool(L"net.exe");
    if (!net)
        return win::failed(net.error().text);
    return win::controlService(verb, *net, win::runsElevated());
}

CommandResult serviceQuery() {
    const auto sc = win::systemTool(L"sc.exe");
    if (!sc)
        return win::failed(sc.error().text);
    return win::queryService(*sc);
}

}  // namespace vorna::platform
