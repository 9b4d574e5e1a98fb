#include "app/application.h"

#include <QApplication>
#include <QTranslator>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/quit_on_signal.h"
#include "app/refresh_loop.h"
#include "app/shell.h"
#include "app/single_instance.h"
#include "app/theme.h"
#include "app/tray_menu.h"
#include "app/ui_language.h"
#include "core/app_version.h"
#include "core/log/logger.h"
#include "core/maintenance/remove_files_with_suffix.h"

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

namespace {

// The translation of the language chosen for this process, installed into app; none for
// Chinese or when the embedded translation does not load (then the texts stay Chinese).
std::unique_ptr<QTranslator> installUiLanguage(QApplication& app) {
    const UiLanguage language = uiLanguageOfThisProcess();
    auto translator = translatorFor(language);
    if (!translator) {
        LogError("ui language:", translator.error());
        return nullptr;
    }
    if (*translator)
        app.installTranslator(translator->get());
    LogInfo(std::string("ui language: ") + languageCode(language));
    return std::move(*translator);
}

}  // namespace

int startProgram(char* argv0) {
    std::optional<SingleInstance> instance;
    if (auto names = instanceNamesForThisSession(); names) {
        instance.emplace(*names);
        if (instance->claim() == SingleInstance::Start::HandedOver) {
            // The running copy's log file stays as it is: no start-up housekeeping, one line.
            SugarLogger once(getLogWriter(), getEncoder());
            sugarLogger = &once;
            LogInfo("already running for this user and display: its main window was shown");
            once.flush();
            sugarLogger = nullptr;
            return 0;
        }
    }
    processInit();
    if (!instance)
        LogError("no private runtime folder: starts are not limited to one copy");
    else if (instance->takeover())
        LogError(*instance->takeover());
    return runMain(argv0, instance ? &*instance : nullptr);
}

int runMain(char* argv0, SingleInstance* instance) {
    std::printf("%s: current version: %s\n", localTimeStamp().c_str(), appVersion);
    std::fflush(stdout);
    LogInfo("main()");

    // Qt sees only the start name: the program takes no arguments.
    int qtArgc = 1;
    char* qtArgv[] = {argv0, nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setQuitOnLastWindowClosed(false);
    QuitOnSignal quitOnSignal;
    if (const Outcome themed = myTheme(app); !themed)
        LogError(themed.error());
    app.setWindowIcon(appIcon());
    // Installed before any window exists: every text is translated as it is made.
    const std::unique_ptr<QTranslator> translator = installUiLanguage(app);

    {
        // The threads and windows end with the shell, before the application object.
        Shell shell(app);
        shell.mainWindow().show();
        if (instance != nullptr) {
            if (const Outcome served = instance->serve([&shell] { bringUp(&shell.mainWindow()); });
                !served)
                LogError(served.error());
        }
        app.exec();
        shell.stopRefresh();

        LogInfo("main().end");
        unInit();
    }
    return 0;
}

}  // namespace vorna
