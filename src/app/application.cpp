#include "app/application.h"

#include <QApplication>
#include <QTranslator>
#include <cstdio>
#include <memory>
#include <string>

#include "app/quit_on_signal.h"
#include "app/refresh_loop.h"
#include "app/shell.h"
#include "app/theme.h"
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

int runMain(char* argv0) {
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
        app.exec();
        shell.stopRefresh();

        LogInfo("main().end");
        unInit();
    }
    return 0;
}

}  // namespace vorna
