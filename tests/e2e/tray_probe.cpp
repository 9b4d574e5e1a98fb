// Runs under a real X server with a system tray: installs the program's tray icon and menu and
// prints what a user would find, one "key: value" line each, for tray_e2e_test.
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>

#include "app/info_window.h"
#include "app/theme.h"
#include "app/tray_menu.h"

namespace {

bool waitFor(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

void say(const char* key, const QString& value) {
    std::printf("%s: %s\n", key, value.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool tray = waitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 15000);
    say("tray", tray ? "yes" : "no");
    if (!tray)
        return 0;

    (void)vorna::myTheme(app);
    QWidget mainWindow;
    vorna::InfoWindow info(vorna::InfoWindow::Maintenance{});
    QSystemTrayIcon* icon = vorna::makeTray_(app, &mainWindow, &info);
    if (icon == nullptr || icon->contextMenu() == nullptr) {
        say("icon", "none");
        return 1;
    }
    // Every way out before the event loop runs deletes the icon: the application's destructor
    // must not meet a live tray icon (it crashes).
    QPointer<QSystemTrayIcon> iconGuard(icon);
    const auto leave = [&iconGuard](int code) {
        delete iconGuard.data();
        return code;
    };
    QStringList entries;
    for (QAction* action : icon->contextMenu()->actions()) {
        entries << (action->isSeparator() ? QString("-") : action->text());
    }
    say("menu", entries.join('|'));

    const bool embedded = waitFor([icon] { return !icon->geometry().isEmpty(); }, 10000);
    const QRect place = icon->geometry();
    say("embedded", embedded ? QString("%1x%2").arg(place.width()).arg(place.height()) : "no");
    if (!embedded)
        return leave(0);

    // A real click with the primary button opens the menu.
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xdotool.isEmpty()) {
        say("click", "skipped");
        return leave(0);
    }
    // Qt knows the icon's place only inside the tray's window; ask the X server for the
    // icon window's place on the screen.
    QWidget* iconWindow = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QSystemTrayIconSys"))
            iconWindow = widget;
    }
    if (iconWindow == nullptr) {
        say("click", "no icon window");
        return leave(1);
    }
    // The tray may still be laying out its icons: ask for the place anew before each click.
    QMenu* menu = icon->contextMenu();
    bool shown = false;
    for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
        QProcess geometry;
        geometry.start(xdotool,
                       {"getwindowgeometry", "--shell", QString::number(iconWindow->winId())});
        geometry.waitForFinished(10000);
        int x = -1, y = -1;
        for (const QString& line :
             QString::fromLatin1(geometry.readAllStandardOutput()).split('\n')) {
            if (line.startsWith("X="))
                x = line.mid(2).toInt();
            if (line.startsWith("Y="))
                y = line.mid(2).toInt();
        }
        if (attempt == 0)
            say("at", QString("%1,%2").arg(x).arg(y));
        QProcess::execute(xdotool, {"mousemove", "--sync", QString::number(x + place.width() / 2),
                                    QString::number(y + place.height() / 2), "click", "1"});
        shown = waitFor([menu] { return menu->isVisible(); }, 3000);
    }
    say("click", shown ? "menu shown" : "nothing");
    if (!shown)
        return leave(0);

    // Pick "Quit" with a real click: the event loop ends with code 0, and the tray icon goes
    // away on the way out (a tray icon left to the application's destructor crashes it).
    QAction* quit = menu->actions().back();
    const QPoint quitAt = menu->mapToGlobal(menu->actionGeometry(quit).center());
    QTimer::singleShot(0, [&] {
        QProcess::execute(xdotool, {"mousemove", "--sync", QString::number(quitAt.x()),
                                    QString::number(quitAt.y()), "click", "1"});
    });
    QTimer::singleShot(20000, [] { QCoreApplication::exit(3); });
    const int code = QApplication::exec();
    say("quit", QString::number(code));
    return 0;
}
