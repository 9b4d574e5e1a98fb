#include "app/runtime/refresh_loop.h"

#include <QDateTime>
#include <filesystem>
#include <memory>
#include <utility>

#include "app/i18n/ui_language.h"
#include "app/windows/info_window.h"
#include "app/windows/main_window.h"
#include "app/windows/network_control_window.h"
#include "core/log/logger.h"
#include "core/report/reports.h"
#include "core/service/access_watch.h"
#include "core/service/local_api.h"
#include "core/service/service_commands.h"
#include "platform/platform.h"
#include "platform/stop_wait.h"

namespace vorna {

std::chrono::steady_clock::time_point nextTick(std::chrono::steady_clock::time_point tick,
                                               std::chrono::steady_clock::time_point now,
                                               std::chrono::steady_clock::duration period) {
    tick += period;
    if (tick <= now)
        tick += ((now - tick) / period) * period;
    return tick;
}

std::string localTimeStamp() {
    return QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toStdString();
}

RefreshResult collectRefresh(AccessWatch* access, ReportFeed* reports,
                             ServiceStateReader* serviceState, std::stop_token stop,
                             MembersFeed* members) {
    RefreshResult result;
    const Outcome updated = ztCtrl_Update(stop);
    // A refused token is logged by the access watch once per change, not every second.
    if (!updated && updated.error().kind != ErrorKind::Stopped &&
        !(access != nullptr && isTokenRefusal(updated)))
        LogError("ztCtrl_Update->Err:", updated.error());
    // An answer of any status, a refused token among them, means the service runs.
    const bool answered = updated.has_value() || updated.error().kind == ErrorKind::HttpStatus;
    ServiceStateReader once;
    result.serviceState =
        (serviceState != nullptr ? *serviceState : once).next(runCmd_ZtOne_getStatus(), answered);
    result.service.reachable = updated.has_value();
    result.serviceAnswered = answered;
    std::error_code ignored;
    result.serviceHomeExists = std::filesystem::is_directory(platform::serviceHomeDir(), ignored);
    switch (result.serviceState.value_or(ServiceState::NotAsked)) {
        case ServiceState::Running:
        case ServiceState::RunningUnmanaged:
            result.service.running = true;
            break;
        case ServiceState::Stopped:
            result.service.running = false;
            break;
        default:
            break;
    }
    if (access != nullptr)
        result.service.access = access->afterRefresh(updated);
    // One snapshot for the report and the lists: both show the same moment.
    auto snapshot = std::make_shared<const ReportSnapshot>(takeUiReportSnapshot());
    result.networks = snapshot->networks;
    result.service.networks = snapshot->networks;
    // The snapshot first, then the look at the window: see ReportFeed.
    if (reports != nullptr)
        reports->snapshot.store(snapshot);
    if (reports == nullptr || reports->watched)
        result.report = std::make_shared<const std::string>(diagnosticReport(*snapshot));
    if (members != nullptr) {
        // The same moment as the lists; with every members window closed, next to nothing.
        std::vector<MembersView> views =
            members->collect(snapshot->networks, snapshot->peers, snapshot->status, snapshot->now);
        if (!views.empty())
            result.members = std::make_shared<const std::vector<MembersView>>(std::move(views));
    }
    return result;
}

void applyRefresh(const RefreshResult& result, const RefreshTargets& targets) {
    MainWindow& main = *targets.mainWindow;
    if (result.serviceState)
        main.setServiceState(*result.serviceState);
    if (result.report && targets.showReport)
        targets.showReport(result.report);
    main.setAccessProblem(result.service.access);
    main.setServiceFound(result.serviceAnswered, result.serviceHomeExists);
    if (targets.showService)
        targets.showService(result.service);
    static const std::vector<SZtNetwok> none;
    const std::vector<SZtNetwok>& networks = result.networks ? *result.networks : none;
    main.syncConnected(networks);
    if (targets.controlWindow != nullptr) {
        // The context keeps the last list while the service does not answer: only a stopped
        // service, or one that is gone altogether, closes the window for that.
        const bool serviceGone =
            result.service.running == false ||
            (!result.service.reachable && result.serviceState == ServiceState::NoService);
        targets.controlWindow->followRefresh(networks, serviceGone);
    }
    if (result.members && targets.showMembers)
        targets.showMembers(*result.members);
}

RefreshLoop::RefreshLoop(RefreshTargets targets, std::chrono::steady_clock::duration period)
    : targets_(std::move(targets)),
      period_(period),
      guard_(targets_.mainWindow),
      results_(guard_, [targets = targets_](const std::shared_ptr<const RefreshResult>& result) {
          if (result)
              applyRefresh(*result, targets);
      }) {}

RefreshLoop::~RefreshLoop() {
    stop();
}

void RefreshLoop::start() {
    consumer_ = std::jthread([this](std::stop_token stop) { runConsumer(stop); });
    loop_ = std::jthread([this](std::stop_token stop) { runLoop(stop); });
}

void RefreshLoop::stop() {
    loop_.request_stop();
    consumer_.request_stop();
    if (loop_.joinable())
        loop_.join();
    if (consumer_.joinable())
        consumer_.join();
}

void RefreshLoop::runLoop(std::stop_token stop) {
    auto tick = std::chrono::steady_clock::now() + period_;
    while (true) {
        if (!platform::sleepUntil(stop, tick))
            return;
        if (!runCycle(stop))
            return;
        tick = nextTick(tick, std::chrono::steady_clock::now(), period_);
    }
}

bool RefreshLoop::runCycle(std::stop_token stop) {
    auto result = std::make_shared<const RefreshResult>(collectRefresh(
        targets_.access, targets_.reports, targets_.serviceState, stop, targets_.members));
    // A cycle cut short by the quit shows nothing.
    if (stop.stop_requested())
        return false;
    // The widgets change on the GUI thread, in the order handed over, so the cycle goes on at
    // once.
    results_.store(std::move(result));
    return updates.send(localTimeStamp(), stop);
}

void RefreshLoop::runConsumer(std::stop_token stop) {
    while (std::optional<std::string> stamp = updates.receive(stop)) {
        LogInfo("update = " + *stamp);
        onGui(guard_, [main = targets_.mainWindow, text = *stamp] {
            main->setStatusText(QString::fromStdString(text));
        });
        LogInfo("Refresh(textBox) ");
    }
}

}  // namespace vorna
