#pragma once
// Starting, stopping and querying the ZeroTier One system service.
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace vorna {

using platform::CommandResult;

CommandResult runCmd(std::string_view program, std::string_view arg1, std::string_view arg2,
                     bool hide);
CommandResult runCmd_ZtOne_Restart(std::stop_token stop = {});

// The system's service manager as the windows ask it: the state query and "start" or "stop".
// The platform's own unless whoever builds the windows hands in another (a test's stand-in).
struct ServiceManager {
    std::function<CommandResult()> query = [] { return platform::serviceQuery(); };
    std::function<CommandResult(std::string_view verb, std::stop_token stop)> control =
        [](std::string_view verb, std::stop_token stop) {
            return platform::serviceControl(verb, std::move(stop));
        };
};

// The state query (manager.query, platform::serviceQuery unless a test hands in a stand-in):
// the service's state as its service manager sees it, in the form "STATE : 4 RUNNING" on every
// system. Logs its error, except that of a service no service manager here knows
// (ErrorKind::NoSuchService), which the caller reports once.
CommandResult runCmd_ZtOne_getStatus(const ServiceManager& manager = {});
// "start" or "stop"; a stop request ends a command that waits for the rights (a failure).
CommandResult runCmd_ZtOne_Ctrl(std::string_view verb, std::stop_token stop = {},
                                const ServiceManager& manager = {});

// Pairs the first word of each line with the rest of it, as a sorted JSON object of texts.
std::string parseToJSON(std::string_view text);
// The value under key, or "" with a console line when the JSON or the key is missing.
std::string getStateFromJSON(std::string_view json, std::string_view key);
// The same, printing its console lines on console instead of standard output.
std::string getStateFromJSON(std::string_view json, std::string_view key, std::ostream& console);

}  // namespace vorna
