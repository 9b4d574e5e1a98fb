#pragma once
// The info window `infoWS`: the diagnostic report in a read-only view that scrolls both ways
// and is made only while the window is open, a button that copies it, and a button that starts
// the maintenance run (planet file check, then the self-update) on a worker thread of the
// window.
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/threads/gui_handoff.h"
#include "app/windows/diagnostics_save.h"
#include "core/maintenance/planet.h"
#include "core/maintenance/self_update.h"
#include "core/report/reports.h"

class QProgressBar;
class QPushButton;

namespace vorna {

class InfoWindow;
class ReportView;

// The diagnostic report between the refresh cycles and the info window. Making the report and
// turning it into the window's text is the largest part of a cycle, and it is worth it only
// while the window is open: each cycle stores its snapshot first and then makes the report only
// while the window is watching; the window, as it opens, first says it is watching and then makes
// its report at once from the newest snapshot. So a cycle either finds the window watching or
// left its snapshot to it in time, and the window never opens on an old report.
struct ReportFeed {
    LatestValue<std::shared_ptr<const ReportSnapshot>> snapshot;  // null before the first cycle
    std::atomic<bool> watched{false};

    // A cycle's snapshot, stored before the window is looked at; whether the window watches,
    // so that the cycle makes its report. Any thread.
    bool offer(std::shared_ptr<const ReportSnapshot> cycleSnapshot) {
        snapshot.store(std::move(cycleSnapshot));
        return watched;
    }
};

// Gives the info window, which may be made only when first asked for; null once it is gone.
using InfoWindowSource = std::function<InfoWindow*()>;
// The source of an info window that already exists.
InfoWindowSource infoWindowSource(InfoWindow* info);

class InfoWindow : public QWidget {
    Q_OBJECT

  public:
    // What the check-update worker runs, in this order, each given the worker's stop token:
    // when the window goes (the program quits), the downloads end within a second and the
    // restart's wait at once. Tests give fakes.
    struct Maintenance {
        std::function<PlanetCheckEnd(std::stop_token)> chkPlanet;
        std::function<UpdateCheckResult(std::stop_token)> checkUpdateApp;
        // Ends the process on success; returns only when the restart failed or was stopped.
        std::function<void(const std::string& path, int seconds, std::stop_token)> appRestart;
    };
    // The real planet check, update check (with the program's start name) and restart.
    static Maintenance defaultMaintenance();

    explicit InfoWindow(Maintenance maintenance = defaultMaintenance(), QWidget* parent = nullptr);

    // Asks the window's workers to stop and waits for them (the program's end).
    void stopWork() { workers_.stopAndWait(); }

    // Replaces the report. While the window is hidden it is only kept: the window shows the
    // newest one when it opens. GUI thread.
    void setReport(std::shared_ptr<const std::string> report);
    void setReport(const QString& report);
    // A refresh cycle's report: shown while the window is open, dropped while it is closed
    // (the window makes a fresh one when it opens).
    void showCycleReport(std::shared_ptr<const std::string> report);
    // From now on the window tells feed when it opens and closes, and as it opens shows the
    // report of the latest cycle's snapshot, unless a report was given since it closed.
    void setReportFeed(ReportFeed* feed);
    // The newest report, as given.
    QString report() const;

    // The tap actions of the buttons.
    void checkUpdate();
    void copyReport();
    // Asks where to save the support bundle, then writes it on a worker of the window.
    void saveDiagnosticsBundle();
    // Where the save dialog comes from (tests answer it themselves).
    void setSavePathChooser(SavePathChooser chooser);

    void setVisible(bool visible) override;

  private:
    // planetRefused: the user refused to let a new planet file in; failure: why the update
    // check failed, none when the server had nothing newer. The notice says which.
    void checkFinishedWithoutUpdate(bool planetRefused, const std::optional<Error>& failure);

    Maintenance maintenance_;
    // The widgets; their object names are "checkUpdateButton", "progress", "copyButton" and
    // "reportView".
    QPushButton* checkUpdateButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* saveDiagnosticsButton_ = nullptr;
    SavePathChooser chooseSavePath_ = defaultSavePathChooser();
    int runningSaves_ = 0;
    ReportView* reportView_ = nullptr;
    int runningChecks_ = 0;
    bool placed_ = false;
    ReportFeed* feed_ = nullptr;
    bool reportGivenWhileClosed_ = false;
    Workers workers_;  // waited for before the QWidget base deletes the widgets
};

}  // namespace vorna
