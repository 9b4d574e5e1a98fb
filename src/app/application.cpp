#include "app/application.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "app/custom_button.h"
#include "app/info_window.h"
#include "app/main_window.h"
#include "app/network_control_window.h"
#include "app/notices.h"
#include "app/quit_on_signal.h"
#include "app/refresh_loop.h"
#include "app/shortcut.h"
#include "app/theme.h"
#include "app/tray_menu.h"
#include "app/window_placement.h"
#include "core/app_version.h"
#include "core/json/console_json.h"
#include "core/log/logger.h"
#include "core/maintenance/remove_files_with_suffix.h"
#include "core/service/config_loading.h"
#include "core/service/context.h"
#include "core/service/record_fields.h"
#include "core/traffic/net_io_stats.h"

namespace vorna {

namespace {
// Qt's own setting for a user scale factor: "1" is no factor of the user's; the display's
// scale still applies.
constexpr const char* kScaleVariable = "QT_SCALE_FACTOR";
}  // namespace

void processInit() {
    removePreviousLogFile();
    removePreviousBuildBackup();
    InitLogger();
    LogInfo("init()");
    qputenv(kScaleVariable, "1");
    LogInfo(std::string(kScaleVariable) + "=" + qgetenv(kScaleVariable).toStdString());
}

void unInit() {
    LogInfo("unInit()");
    if (sugarLogger != nullptr)
        sugarLogger->flush();
}

int runMain(char* argv0) {
    std::printf("%s: current version: %s\n", localTimeStamp().c_str(), appVersion);
    std::fflush(stdout);
    LogInfo("main()");

    std::jthread sampler([](std::stop_token stop) { startNetUtil(stop); });

    // Qt sees only the start name: the program takes no arguments.
    int qtArgc = 1;
    char* qtArgv[] = {argv0, nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setQuitOnLastWindowClosed(false);
    QuitOnSignal quitOnSignal;
    if (const Outcome themed = myTheme(app); !themed)
        LogError(themed.error());
    app.setWindowIcon(appIcon());

    auto w = std::make_unique<MainWindow>();

    const ConfigLoadResult config = ztLoadCfg();
    if (config.error) {
        LogError(*config.error, config.message);
        showPupWin(w.get(), QString::fromStdString(config.message), Importance::Error);
    } else {
        struct2jsonStr(ztConfig, true);
        std::fflush(stdout);
    }

    w->createJoinWidgets();

    auto infoWS = std::make_unique<InfoWindow>();

    auto networkCtrlWin = std::make_unique<NetworkControlWindow>(*w);
    w->createServiceButton();

    w->createLists();
    w->fillSavedList(ztSaves, [ctrl = networkCtrlWin.get()](CustomButton* button) {
        ctrl->wireSavedButton(button);
    });

    RefreshLoop refresh(RefreshTargets{
        w.get(), [info = infoWS.get()](const QString& report) { info->setReport(report); },
        [ctrl = networkCtrlWin.get()](CustomButton* button) {
            ctrl->wireConnectedButton(button);
        }});
    refresh.start();

    networkCtrlWin->connectListActions();
    w->connectServiceButton();

    w->assembleContent();

    ShortcutConf(w.get(), infoShortcutHandler(infoWS.get()));
    makeTray_(app, w.get(), infoWS.get());

    // Qt gives the screen in device-independent pixels, the unit of the window's own size: at a
    // display scale other than 1 the window still sits 280 x 640 of them from the corner, fully
    // on the screen (in device pixels it would reach past the right edge).
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    placeContentAt(w.get(), QPoint(screen.width() - 280, screen.height() - 640));

    w->show();
    app.exec();

    LogInfo("main().end");
    unInit();

    // The threads report to the windows: they end before the windows go.
    refresh.stop();
    sampler.request_stop();
    sampler.join();
    networkCtrlWin.reset();
    infoWS.reset();
    w.reset();
    return 0;
}

}  // namespace vorna
