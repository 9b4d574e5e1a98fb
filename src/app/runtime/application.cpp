#include "app/runtime/application.h"

#include <QApplication>
#include <QTranslator>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/i18n/ui_language.h"
#include "app/runtime/quit_on_signal.h"
#include "app/runtime/refresh_loop.h"
#include "app/runtime/shell.h"
#include "app/runtime/single_instance.h"
#include "app/tray/tray_menu.h"
#include "app/windows/theme.h"
#include "core/app_version.h"
#include "core/log/logger.h"
#include "core/maintenance/remove_files_with_suffix.h"

namespace vorna {

namespace {
// Qt's own setting for a user scale factor: "1" is no factor; the display's scale still
// applies either way.
constexpr const char* kScaleVariable = "QT_SCALE_FACTOR";

// Qt's X11 platform hands each repaint to the display in a shared-memory image, and before it
// paints again over an area the display may still be reading it waits for a round trip to the
// server. The status line repaints the same small area every second: each time the GUI thread
// would sleep on that round trip, and the event-queue thread wake for its answer. Sent over
// the connection instead, the few pixels cost less than the wait; what is drawn is the same.
constexpr const char* kNoSharedImagesVariable = "QT_XCB_NO_MITSHM";
}  // namespace

void processInit() {
    removePreviousLogFile();
    removePreviousBuildBackup();
    InitLogger();
    LogInfo("init()");
    followDisplayScale();
}

void followDisplayScale() {
    // A factor the user chose (for a small or a very large screen) is theirs to keep; Qt
    // multiplies it with the display's own scale.
    if (qEnvironmentVariableIsEmpty(kScaleVariable))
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
    // Set only while the application object connects to the display, so that the programs
    // this one starts do not inherit it, and only when the user did not choose for themselves.
    const bool userChoseImages = qEnvironmentVariableIsSet(kNoSharedImagesVariable);
    if (!userChoseImages)
        qputenv(kNoSharedImagesVariable, "1");
    QApplication app(qtArgc, qtArgv);
    if (!userChoseImages)
        qunsetenv(kNoSharedImagesVariable);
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
        shell.stopWork();

        LogInfo("main().end");
        unInit();
    }
    return 0;
}

}  // namespace vorna
