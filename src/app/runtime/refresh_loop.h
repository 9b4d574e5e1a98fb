#pragma once
// The once-a-second refresh. The refresh thread paces the cycles, collects each one
// (collectRefresh, core/refresh/refresh_cycle.h), hands its result to the GUI thread, where
// applyRefresh shows it, and sends a time stamp to the status consumer over the unbuffered
// channel `updates`, which puts it on the status line.
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "app/runtime/rendezvous_channel.h"
#include "app/threads/gui_handoff.h"
#include "core/refresh/refresh_cycle.h"

namespace vorna {

class MainWindow;
class NetworkControlWindow;

// The first tick after tick for a ticker that keeps at most one pending tick: when the cycle
// ended past one or more ticks, the latest of them is pending (it is returned and runs at
// once); the others are dropped, so the rhythm keeps its phase.
std::chrono::steady_clock::time_point nextTick(std::chrono::steady_clock::time_point tick,
                                               std::chrono::steady_clock::time_point now,
                                               std::chrono::steady_clock::duration period);

// "2024-03-03 13:03:55" in local time.
std::string localTimeStamp();

// What a cycle asks, and where its results go.
struct RefreshTargets {
    RefreshSources sources;  // what the refresh thread asks besides the service
    MainWindow* mainWindow = nullptr;
    // The info window's report (InfoWindow::showCycleReport, while that window exists).
    std::function<void(std::shared_ptr<const std::string>)> showReport;
    std::function<void(const ServiceSnapshot&)> showService;  // the tray: TrayStatus::show
    // Kept in step with each refresh while it is open; none: not followed.
    NetworkControlWindow* controlWindow = nullptr;
    // The members windows (MembersWindows::show); none: no members.
    std::function<void(const std::vector<MembersView>&)> showMembers;
};

// Shows a cycle's results, each change in one call: the main window's service button, access
// line and connected list, the report, the tray, the control window and the members windows.
// What did not change since the last cycle costs next to nothing. GUI thread.
void applyRefresh(const RefreshResult& result, const RefreshTargets& targets);

class RefreshLoop {
  public:
    explicit RefreshLoop(RefreshTargets targets,
                         std::chrono::steady_clock::duration period = std::chrono::seconds(1));
    ~RefreshLoop();
    RefreshLoop(const RefreshLoop&) = delete;
    RefreshLoop& operator=(const RefreshLoop&) = delete;

    // Starts the status consumer, then the loop, each on a thread of its own.
    void start();
    // Asks both threads to end and waits for them.
    void stop();

    RendezvousChannel<std::string> updates;

  private:
    void runLoop(std::stop_token stop);
    void runConsumer(std::stop_token stop);
    // One cycle; false when stopped on the way.
    bool runCycle(std::stop_token stop);

    RefreshTargets targets_;
    std::chrono::steady_clock::duration period_;
    // The targets live as long as the main window: what is handed to the GUI thread runs only
    // while it does.
    QPointer<const QObject> guard_;
    // Each cycle's results, shown on the GUI thread. A GUI thread that falls behind finds only
    // the newest waiting: refreshes never pile up, and the refresh thread never waits for it.
    LatestValue<std::shared_ptr<const RefreshResult>> results_;
    std::jthread consumer_;
    std::jthread loop_;
};

}  // namespace vorna
