#include "app/runtime/shell.h"

#include <QPointer>
#include <QSystemTrayIcon>
#include <cstdio>
#include <stop_token>

#include "app/i18n/ui_language.h"
#include "app/tray/tray_menu.h"
#include "app/windows/custom_button.h"
#include "app/windows/notices.h"
#include "app/windows/shortcut.h"
#include "app/windows/theme.h"
#include "app/windows/window_placement.h"
#include "core/json/console_json.h"
#include "core/log/logger.h"
#include "core/service/config_loading.h"
#include "core/service/context.h"
#include "core/service/record_fields.h"
#include "core/settings/autostart.h"
#include "core/traffic/net_io_stats.h"
#include "platform/platform.h"

namespace vorna {

QString configLoadNotice(const ConfigLoadResult& config) {
    QString text = QCoreApplication::translate("Shell", "Error加载失败:") + "\n\n";
    for (const std::string& file : config.failedFiles)
        text += "E:" + QString::fromStdString(file) + "\r\n";
    return text + QCoreApplication::translate("Shell", "请确认One已正确安装!!!") + "\r\n";
}

Shell::Shell(QApplication& app, ShellOptions options) {
    if (options.startSampler)
        sampler_ = std::jthread([](std::stop_token stop) { startNetUtil(stop); });

    w_ = std::make_unique<MainWindow>();
    const bool tokenRead = options.loadConfig ? loadConfig() : true;
    access_ = std::make_unique<AccessWatch>(tokenRead);
    readSettings();
    settingsWriter_ =
        std::make_unique<UserSettingsWriter>(userSettingsPath(), std::move(options.writeSettings));
    // The tray's state is kept from the first refresh on; the icon itself comes last.
    trayStatus_ = std::make_unique<TrayStatus>(nullptr, appIcon(), settings_.notifications);
    w_->createJoinWidgets();

    // The info window, its themed icons and its report view are made the first time it is
    // opened: nothing of it shows before, and the start-up is the shorter for it.
    maintenance_ = std::move(options.maintenance);

    networkCtrlWin_ = std::make_unique<NetworkControlWindow>(*w_);
    membersWindows_ = std::make_unique<MembersWindows>(members_, w_.get());
    w_->createServiceButton();

    w_->createLists();
    connectWindows();
    w_->fillSavedList(ztSaves);

    targets_ = RefreshTargets{
        RefreshSources{
            access_.get(),
            &serviceState_,
            [feed = &reports_](std::shared_ptr<const ReportSnapshot> snapshot) {
                return feed->offer(std::move(snapshot));
            },
            reportLanguageOfUi,
            &members_,
            options.services,
        },
        w_.get(),
        [this](std::shared_ptr<const std::string> report) {
            if (infoWS_)
                infoWS_->showCycleReport(std::move(report));
        },
        [status = trayStatus_.get()](const ServiceSnapshot& service) { status->show(service); },
        networkCtrlWin_.get(),
        [windows = membersWindows_.get()](const std::vector<MembersView>& views) {
            windows->show(views);
        }};
    QObject::connect(w_.get(), &MainWindow::accessInstalled, w_.get(),
                     [access = access_.get()] { access->tokenInstalled(); });
    refresh_ = std::make_unique<RefreshLoop>(targets_, options.refreshPeriod);
    if (options.startRefresh)
        refresh_->start();

    networkCtrlWin_->connectListActions();
    w_->connectServiceButton(std::move(options.services));

    w_->assembleContent();

    ShortcutConf(w_.get(), infoShortcutHandler(infoWindowOnDemand()));
    if (options.installTray)
        installTray(app);

    placeMainWindow();
}

Shell::~Shell() = default;

InfoWindow& Shell::infoWindow() {
    if (!infoWS_) {
        infoWS_ = std::make_unique<InfoWindow>(maintenance_ ? *maintenance_
                                                            : InfoWindow::defaultMaintenance());
        infoWS_->setReportFeed(&reports_);
    }
    return *infoWS_;
}

InfoWindowSource Shell::infoWindowOnDemand() {
    // Null once the shell is going: its main window goes with it.
    return [this, alive = QPointer<MainWindow>(w_.get())]() -> InfoWindow* {
        return alive ? &infoWindow() : nullptr;
    };
}

void Shell::stopRefresh() {
    if (refresh_)
        refresh_->stop();
}

void Shell::stopWork() {
    stopRefresh();
    w_->stopWork();
    networkCtrlWin_->stopWork();
    if (infoWS_)
        infoWS_->stopWork();
    settingsWrites_.stopAndWait();
}

bool Shell::loadConfig() {
    const ConfigLoadResult config = ztLoadCfg();
    if (config.error) {
        LogError(*config.error, config.message);
        showPupWin(w_.get(), configLoadNotice(config), Importance::Error);
    } else {
        struct2jsonStr(ztConfig, true);
        std::fflush(stdout);
    }
    // The token's own error, not the message that names every file.
    return !config.error;
}

void Shell::readSettings() {
    auto read = readUserSettings(userSettingsPath());
    if (!read) {
        LogError(read.error());
        return;
    }
    settings_ = *read;
}

// The tray icon with its menu: the notifications item kept in the settings file, the login item
// where the system has a way to start the program at login.
void Shell::installTray(QApplication& app) {
    QSystemTrayIcon* tray = makeTray_(app, w_.get(), infoWindowOnDemand());
    if (tray == nullptr)
        return;
    trayStatus_->setTray(tray);
    addNotificationsItem(tray->contextMenu(), settings_.notifications,
                         [this](bool on) { setNotifications(on); });
    if (std::shared_ptr<Autostart> autostart = userAutostart()) {
        // The system's own path: the toolkit's is in its own encoding.
        const auto executable = platform::executablePath();
        addAutostartItem(
            tray->contextMenu(), std::move(autostart),
            executable
                ? *executable
                : std::filesystem::path(QCoreApplication::applicationFilePath().toStdU16String()));
    }
}

void Shell::setNotifications(bool on) {
    trayStatus_->setNotificationsOn(on);
    settings_.notifications = on;
    // The file is written on a worker: a slow disk never holds up the tray.
    settingsWriter_->offer(settings_);
    settingsWrites_.run([writer = settingsWriter_.get()] { writer->writeNewest(); });
}

// The list buttons open the control window; its leave and forget change the lists.
void Shell::connectWindows() {
    MainWindow* w = w_.get();
    NetworkControlWindow* ctrl = networkCtrlWin_.get();
    QObject::connect(w, &MainWindow::connectedOpened, ctrl, &NetworkControlWindow::showConnected);
    QObject::connect(w, &MainWindow::savedOpened, ctrl, &NetworkControlWindow::openSaved);
    QObject::connect(ctrl, &NetworkControlWindow::networkLeft, w,
                     [w](const std::string& id, const std::string& paddedName) {
                         w->removeConnected(id);
                         w->addSaved(id, paddedName);
                     });
    QObject::connect(ctrl, &NetworkControlWindow::networkForgotten, w, &MainWindow::removeSaved);
    QObject::connect(w, &MainWindow::membersOpened, w,
                     [windows = membersWindows_.get()](const std::string& networkId) {
                         windows->open(networkId);
                     });
}

void Shell::placeMainWindow() {
    // Qt gives the screen in device-independent pixels, the unit of the window's own size: at a
    // display scale other than 1 the window still sits 280 x 640 of them from the corner, fully
    // on the screen (in device pixels it would reach past the right edge). The corner is that
    // of the area the panels leave free, and on a small screen the window stays inside it.
    placeContentAt(w_.get(), mainWindowPlace(availableAreaFor(nullptr), w_->size()));
}

}  // namespace vorna
