#include "core/service/service_state.h"

#include <vector>

#include "base/text.h"
#include "core/log/logger.h"
#include "core/service/service_commands.h"

namespace vorna {

namespace {

bool noServiceManagerKnowsIt(const platform::CommandResult& query) {
    return query.error && query.error->kind == ErrorKind::NoSuchService;
}

}  // namespace

std::optional<ServiceState> serviceStateFor(const platform::CommandResult& query,
                                            bool apiAnswered) {
    if (noServiceManagerKnowsIt(query))
        return apiAnswered ? ServiceState::RunningUnmanaged : ServiceState::NoService;
    if (query.error) {
        LogError(*query.error);
        return ServiceState::Unknown;
    }
    const std::string state = getStateFromJSON(parseToJSON(query.output), "STATE");
    const std::vector<std::string> pieces = splitAtBlanks(state);
    if (pieces.size() < 3)
        return std::nullopt;
    LogInfo(pieces);
    if (pieces[2] == "STOPPED")
        return ServiceState::Stopped;
    if (pieces[2] == "RUNNING")
        return ServiceState::Running;
    return std::nullopt;
}

std::optional<ServiceState> ServiceStateReader::next(const platform::CommandResult& query,
                                                     bool apiAnswered) {
    const std::optional<ServiceState> state = serviceStateFor(query, apiAnswered);
    if (!noServiceManagerKnowsIt(query)) {
        unmanaged_.reset();
        return state;
    }
    if (unmanaged_ != state) {
        unmanaged_ = state;
        if (state == ServiceState::RunningUnmanaged) {
            LogInfo("service: " + query.error->text +
                    "; its API answers: running, not controllable from here");
        } else {
            LogError(*query.error);
        }
    }
    return state;
}

ServiceProblem serviceProblemFor(ServiceState state, bool answered, bool homeExists) {
    if (answered)
        return ServiceProblem::None;
    switch (state) {
        case ServiceState::Stopped:
            return ServiceProblem::Stopped;
        case ServiceState::NoService:
            return homeExists ? ServiceProblem::StoppedUnmanaged : ServiceProblem::NotInstalled;
        case ServiceState::NotAsked:
        case ServiceState::Unknown:
            // The state is not known, but without its home folder there is no service.
            return homeExists ? ServiceProblem::None : ServiceProblem::NotInstalled;
        case ServiceState::Running:
        case ServiceState::RunningUnmanaged:
            break;  // starting up, or not answering for a moment
    }
    return ServiceProblem::None;
}

std::optional<ServiceTap> serviceTapFor(ServiceState state) {
    if (state == ServiceState::Stopped)
        return ServiceTap{"start", true};
    if (state == ServiceState::Running)
        return ServiceTap{"stop", false};
    return std::nullopt;
}

}  // namespace vorna
