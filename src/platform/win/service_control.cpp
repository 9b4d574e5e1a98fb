// The ZeroTier One Windows service through the net and sc commands.
#include "platform/platform.h"

namespace vorna::platform {

namespace {
constexpr std::string_view kServiceName = "ZeroTierOneService";
}

// net start and net stop end on their own (the program runs with the rights they need).
CommandResult serviceControl(std::string_view verb, std::stop_token /*stop*/) {
    // Only these two reach net, which may hold administrator rights.
    if (verb != "start" && verb != "stop") {
        CommandResult refused;
        refused.error = Error("unknown service command \"" + std::string(verb) + "\"");
        return refused;
    }
    return runProgram("net", verb, kServiceName, true);
}

CommandResult serviceQuery() {
    return runProgram("sc", "query", kServiceName, true);
}

}  // namespace vorna::platform
