/*
 * Two worker threads feed the GUI thread. One sleeps until each tick, collects a result, stores it
 * for the GUI thread and then sends a time stamp over `updates`; the other receives the stamp,
 * logs it and posts it as status text. The send returns only once the stamp is taken, so a cycle
 * cannot end before the consumer has picked up its stamp. Each thread ends through its own stop
 * token.
 */
#include "app/runtime/refresh_loop.h"

#include <QDateTime>
#include <memory>
#include <utility>

#include "app/windows/main_window.h"
#include "app/windows/network_control_window.h"
#include "core/log/logger.h"
#include "platform/stop_wait.h"

namespace vorna {

std::chrono::steady_clock::time_point nextTick(std::chrono::steady_clock::time_point tick,
                                               std::chrono::steady_clock::time_point now,
                                               std::chrono::steady_clock::duration period) {
    tick += period;
    // With a period of 1 s, tick 10 and now 13.4, tick is first 11; (13.4 - 11) / 1 s truncates to
    // 2, giving 13, which is already due. With now 10.3 the result is simply 11.
    if (tick <= now)
        tick += ((now - tick) / period) * period;
    return tick;
}

std::string localTimeStamp() {
    return QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toStdString();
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
    // A cycle without a network list is shown as an empty one; being static, it can be bound by
    // reference without a copy.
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

// The initialisers read targets_, not the moved-from parameter, which works because targets_ is
// declared ahead of guard_ and results_.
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
    // Both stops are requested before either join, so the two threads wind down together. The
    // joinable() checks allow a second call, as from the destructor, or one without start().
    loop_.request_stop();
    consumer_.request_stop();
    if (loop_.joinable())
        loop_.join();
    if (consumer_.joinable())
        consumer_.join();
}

void RefreshLoop::runLoop(std::stop_token stop) {
    // The first cycle runs one full period after the start.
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
    auto result = std::make_shared<const RefreshResult>(collectRefresh(targets_.sources, stop));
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
