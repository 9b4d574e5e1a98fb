#include "core/service/service_commands.h"

#include "core/log/logger.h"

namespace vorna {

namespace {

CommandResult loggingError(CommandResult result) {
    if (result.error)
        LogError(*result.error);
    return result;
}

}  // namespace

CommandResult runCmd(std::string_view program, std::string_view arg1, std::string_view arg2,
                     bool hide) {
    return platform::runProgram(program, arg1, arg2, hide);
}

CommandResult runCmd_ZtOne_Restart(std::stop_token stop) {
    // A service that is already stopped fails the stop: that is no obstacle to the start.
    (void)platform::serviceControl("stop", stop);
    return loggingError(platform::serviceControl("start", std::move(stop)));
}

CommandResult runCmd_ZtOne_getStatus(const ServiceManager& manager) {
    CommandResult result = manager.query();
    // A service that no service manager here knows (run by hand, in a container, under another
    // init) is a steady finding, not a failure of each query: the refresh logs it once.
    if (result.error && result.error->kind == ErrorKind::NoSuchService)
        return result;
    return loggingError(std::move(result));
}

CommandResult runCmd_ZtOne_Ctrl(std::string_view verb, std::stop_token stop,
                                const ServiceManager& manager) {
    return loggingError(manager.control(verb, std::move(stop)));
}

}  // namespace vorna
