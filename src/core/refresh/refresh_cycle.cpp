#include "core/refresh/refresh_cycle.h"

#include <filesystem>
#include <utility>

#include "core/log/logger.h"
#include "core/service/local_api.h"
#include "platform/platform.h"

namespace vorna {

namespace {

std::optional<bool> runningIn(std::optional<ServiceState> state) {
    switch (state.value_or(ServiceState::NotAsked)) {
        case ServiceState::Running:
        case ServiceState::RunningUnmanaged:
            return true;
        case ServiceState::Stopped:
            return false;
        default:
            return std::nullopt;
    }
}

}  // namespace

RefreshResult collectRefresh(const RefreshSources& sources, std::stop_token stop) {
    RefreshResult result;
    const Outcome updated = ztCtrl_Update(stop);
    // A refused token is logged by the access watch once per change, not every second.
    if (!updated && updated.error().kind != ErrorKind::Stopped &&
        !(sources.access != nullptr && isTokenRefusal(updated)))
        LogError("ztCtrl_Update->Err:", updated.error());
    // An answer of any status, a refused token among them, means the service runs.
    const bool answered = updated.has_value() || updated.error().kind == ErrorKind::HttpStatus;
    ServiceStateReader once;
    ServiceStateReader& reader = sources.serviceState != nullptr ? *sources.serviceState : once;
    result.serviceState = reader.next(runCmd_ZtOne_getStatus(sources.services), answered);
    result.service.reachable = updated.has_value();
    result.service.running = runningIn(result.serviceState);
    result.serviceAnswered = answered;
    std::error_code ignored;
    result.serviceHomeExists = std::filesystem::is_directory(platform::serviceHomeDir(), ignored);
    if (sources.access != nullptr)
        result.service.access = sources.access->afterRefresh(updated);

    // One snapshot for the report and the lists: both show the same moment.
    ReportSnapshot taken = takeReportSnapshot();
    if (sources.reportLanguage)
        taken.language = sources.reportLanguage();
    auto snapshot = std::make_shared<const ReportSnapshot>(std::move(taken));
    result.networks = snapshot->networks;
    result.service.networks = snapshot->networks;
    // The snapshot is offered first, and then the report made if wanted: a window that opens
    // in between makes its own from this snapshot.
    if (!sources.offerSnapshot || sources.offerSnapshot(snapshot))
        result.report = std::make_shared<const std::string>(diagnosticReport(*snapshot));
    if (sources.members != nullptr) {
        // The same moment as the lists; with every members window closed, next to nothing.
        std::vector<MembersView> views = sources.members->collect(
            snapshot->networks, snapshot->peers, snapshot->status, snapshot->now);
        if (!views.empty())
            result.members = std::make_shared<const std::vector<MembersView>>(std::move(views));
    }
    return result;
}

}  // namespace vorna
