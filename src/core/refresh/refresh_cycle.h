#pragma once
// What the refresh thread learns in one cycle, as one value the app then shows. The cycle, in
// this order:
//  1. ztCtrl_Update: GET /network, /status and /peer, each answer decoded and stored whole in
//     ztCtrlInfo (local_api.h); its outcome says whether the service answered at all.
//  2. runCmd_ZtOne_getStatus: the state query, read into the service's state together with
//     that answer (ServiceStateReader, service_state.h); and whether the service's home
//     folder exists.
//  3. the access watch: whether the service refuses this program's token (access_watch.h).
//  4. one snapshot of ztCtrlInfo (takeReportSnapshot, reports.h) for the lists, the tray, the
//     report and the members: all show the same moment. The report is made only while the info
//     window watches, the members only of the networks whose members window is open.
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/members/members_feed.h"
#include "core/report/reports.h"
#include "core/service/access_watch.h"
#include "core/service/context.h"
#include "core/service/service_commands.h"
#include "core/service/service_state.h"
#include "core/service/service_summary.h"

namespace vorna {

// What a cycle asks besides the service; each may be none.
struct RefreshSources {
    // Told each refresh's outcome; a refused token is then logged by it, once per change.
    // None: access is not followed, and every failure is logged.
    AccessWatch* access = nullptr;
    // Reads the state query from one cycle to the next; none: each cycle reads it afresh and
    // logs what it finds.
    ServiceStateReader* serviceState = nullptr;
    // Given each cycle's snapshot, before the cycle makes its report; says whether the report
    // is wanted (the info window watches). None: the report is made every cycle.
    std::function<bool(std::shared_ptr<const ReportSnapshot>)> offerSnapshot;
    // The report's language; none: Chinese.
    std::function<ReportLanguage()> reportLanguage;
    // Which networks' members to collect; none: no members.
    MembersFeed* members = nullptr;
    // Asked for the service's state each cycle: the platform's own unless a test hands in a
    // stand-in.
    ServiceManager services;
};

// What one cycle learnt from the service, ready to be shown.
struct RefreshResult {
    std::optional<ServiceState> serviceState;   // none: the state is kept
    std::shared_ptr<const std::string> report;  // none: the info window is closed
    NetworkList networks;
    ServiceSnapshot service;       // the same networks, with the service's state and access
    bool serviceAnswered = false;  // the API answered, with any status
    bool serviceHomeExists = true;
    // The networks whose members window is open; none while every one is closed.
    std::shared_ptr<const std::vector<MembersView>> members;
};

// One cycle (see above). Talks to the service and runs the state query, so it runs off the GUI
// thread. A stop cuts the service's requests short. Logs the refresh's failure (but not a stop,
// nor a refused token the access watch follows).
RefreshResult collectRefresh(const RefreshSources& sources, std::stop_token stop = {});

}  // namespace vorna
