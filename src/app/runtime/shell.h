#pragma once
// The program's windows and threads, built in the order of start-up and torn down in reverse:
// the traffic sampler, the main window, the configuration, the info window, the network
// control window, the lists, the refresh loop, the handlers, the shortcut and the tray. The
// main routine and the GUI tests build the program through it.
#include <QApplication>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "app/runtime/refresh_loop.h"
#include "app/threads/gui_handoff.h"
#include "app/tray/tray_status.h"
#include "app/windows/info_window.h"
#include "app/windows/main_window.h"
#include "app/windows/members_windows.h"
#include "app/windows/network_control_window.h"
#include "core/service/access_watch.h"
#include "core/service/config_loading.h"
#include "core/settings/user_settings.h"
#include "core/settings/user_settings_writer.h"

namespace vorna {

// What the program does at start-up; tests leave out what they drive themselves.
// The notice of a failed start-up load in the user's language: the files that failed and the
// hint. In Chinese it is the logged message itself.
QString configLoadNotice(const ConfigLoadResult& config);

struct ShellOptions {
    bool startSampler = true;
    bool loadConfig = true;  // ztLoadCfg, its notice or the console print of the settings
    bool startRefresh = true;
    bool installTray = true;
    std::chrono::steady_clock::duration refreshPeriod = std::chrono::seconds(1);
    // The info window's maintenance; none: the real one.
    std::optional<InfoWindow::Maintenance> maintenance;
    // How a changed choice reaches the settings file (on a worker thread).
    UserSettingsWriter::Write writeSettings = writeUserSettings;
    // The service manager the service button and the refresh ask.
    ServiceManager services;
};

class Shell {
  public:
    // Builds everything and places the main window; it is shown by the caller.
    explicit Shell(QApplication& app, ShellOptions options = {});
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    MainWindow& mainWindow() { return *w_; }
    // Made the first time it is asked for (GUI thread).
    InfoWindow& infoWindow();
    NetworkControlWindow& controlWindow() { return *networkCtrlWin_; }
    // The members windows, one per network opened (GUI thread).
    MembersWindows& membersWindows() { return *membersWindows_; }
    // Where a refresh cycle's results go.
    const RefreshTargets& refreshTargets() const { return targets_; }
    // Ends the refresh thread now rather than with the shell, so that nothing it logs can
    // follow the program's last log lines.
    void stopRefresh();
    // The same for every thread of the shell: the refresh, the windows' workers (whatever they
    // wait on, they are asked to stop) and the settings writes. The program's end.
    void stopWork();
    // The tray's icon, tool tip and notifications (also without a tray).
    TrayStatus& trayStatus() { return *trayStatus_; }
    // The choice of the tray's notifications item: in effect at once, kept in the settings file
    // by a worker (GUI thread).
    void setNotifications(bool on);

  private:
    // False when no token file could be read.
    bool loadConfig();
    void readSettings();
    void installTray(QApplication& app);
    void connectWindows();
    void placeMainWindow();
    InfoWindowSource infoWindowOnDemand();

    // In the order of building; members go in reverse, so the threads end before the windows
    // they report to.
    std::jthread sampler_;
    ReportFeed reports_;   // between the refresh thread and the info window
    MembersFeed members_;  // between the refresh thread and the members windows
    std::unique_ptr<MainWindow> w_;
    std::optional<InfoWindow::Maintenance> maintenance_;  // none: the real one
    std::unique_ptr<InfoWindow> infoWS_;                  // none until first opened
    std::unique_ptr<NetworkControlWindow> networkCtrlWin_;
    std::unique_ptr<MembersWindows> membersWindows_;
    UserSettings settings_;
    std::unique_ptr<UserSettingsWriter> settingsWriter_;
    Workers settingsWrites_;  // ends before the writer it writes through
    std::unique_ptr<AccessWatch> access_;
    std::unique_ptr<TrayStatus> trayStatus_;
    ServiceStateReader serviceState_;  // the refresh thread's
    RefreshTargets targets_;
    std::unique_ptr<RefreshLoop> refresh_;
};

}  // namespace vorna
