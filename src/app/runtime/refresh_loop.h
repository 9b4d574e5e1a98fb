#pragma once
// The once-a-second refresh: service data, service state, report and connected list, then a
// time stamp handed to the status consumer over the unbuffered channel `updates`.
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
#include "app/windows/service_button.h"
#include "core/members/members_feed.h"
#include "core/service/context.h"
#include "core/service/service_summary.h"

namespace vorna {

class AccessWatch;
class MainWindow;
class NetworkControlWindow;
struct ReportFeed;

// The first tick after tick for a ticker that keeps at most one pending tick: when the cycle
// ended past one or more ticks, the latest of them is pending (it is returned and runs at
// once); the others are dropped, so the rhythm keeps its phase.
std::chrono::steady_clock::time_point nextTick(std::chrono::steady_clock::time_point tick,
                                               std::chrono::steady_clock::time_point now,
                                               std::chrono::steady_clock::duration period);

// "2024-03-03 13:03:55" in local time.
std::string localTimeStamp();

// What one cycle learnt from the service, ready to be shown.
struct RefreshResult {
    std::optional<ServiceState> serviceState;   // none: the button keeps its state
    std::shared_ptr<const std::string> report;  // none: the info window is closed
    NetworkList networks;
    ServiceSnapshot service;       // the same networks, with the service's state and access
    bool serviceAnswered = false;  // the API answered, with any status
    bool serviceHomeExists = true;
    // The networks whose members window is open; none while every one is closed.
    std::shared_ptr<const std::vector<MembersView>> members;
};

// Where a cycle's results go.
struct RefreshTargets {
    MainWindow* mainWindow = nullptr;
    // The info window's report view, which keeps the report's text as it is.
    std::function<void(std::shared_ptr<const std::string>)> showReport;
    AccessWatch* access = nullptr;  // told each refresh's outcome; none: access is not followed
    std::function<void(const ServiceSnapshot&)> showService;  // the tray
    // Where each cycle leaves its snapshot and learns whether to make the report; none: the
    // report is made every cycle.
    ReportFeed* reports = nullptr;
    // Reads each cycle's state query (used by the refresh thread only); none: each cycle reads
    // it afresh and logs what it finds.
    ServiceStateReader* serviceState = nullptr;
    // Kept in step with each refresh while it is open; none: not followed.
    NetworkControlWindow* controlWindow = nullptr;
    // Which networks' members to collect, and the windows that show them; none: no members.
    MembersFeed* members = nullptr;
    std::function<void(const std::vector<MembersView>&)> showMembers;
};

// Steps 1 to 3 of a cycle and the snapshot of step 4; talks to the service and runs the state
// query, so it runs off the GUI thread. A stop cuts the service's requests short.
RefreshResult collectRefresh(AccessWatch* access = nullptr, ReportFeed* reports = nullptr,
                             ServiceStateReader* serviceState = nullptr, std::stop_token stop = {},
                             MembersFeed* members = nullptr);

// Shows a cycle's results: service button, report, connected list (and removes the saved
// buttons of the connected networks). What did not change since the last cycle costs next to
// nothing. GUI thread.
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
