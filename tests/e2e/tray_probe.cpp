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
#include <optional>

#include "app/tray/tray_menu.h"
#include "app/windows/info_window.h"
#include "app/windows/theme.h"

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

// The icon's own window, as Qt has it now (it is replaced when the tray re-docks the icon).
QWidget* currentIconWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QSystemTrayIconSys") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Asks the X server where the icon window is on the screen (Qt knows its place only inside
// the tray's window).
std::optional<QRect> iconPlaceOnScreen(const QString& xdotool) {
    QApplication::processEvents();
    QWidget* window = currentIconWindow();
    if (window == nullptr)
        return std::nullopt;
    QProcess geometry;
    geometry.start(xdotool, {"getwindowgeometry", "--shell", QString::number(window->winId())});
    if (!geometry.waitForFinished(10000) || geometry.exitCode() != 0)
        return std::nullopt;
    int x = -1, y = -1, width = 0, height = 0;
    for (const QString& line : QString::fromLatin1(geometry.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("X="))
            x = line.mid(2).toInt();
        if (line.startsWith("Y="))
            y = line.mid(2).toInt();
        if (line.startsWith("WIDTH="))
            width = line.mid(6).toInt();
        if (line.startsWith("HEIGHT="))
            height = line.mid(7).toInt();
    }
    if (x < 0 || y < 0 || width <= 0 || height <= 0)
        return std::nullopt;
    return QRect(x, y, width, height);
}

// The icon's place once two readings 300 ms apart agree.
std::optional<QRect> settledIconPlace(const QString& xdotool) {
    std::optional<QRect> last = iconPlaceOnScreen(xdotool);
    for (int reading = 0; reading < 10; ++reading) {
        waitFor([] { return false; }, 300);
        const std::optional<QRect> now = iconPlaceOnScreen(xdotool);
        if (now && now == last)
            return now;
        last = now;
    }
    return std::nullopt;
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
    QSystemTrayIcon* icon = vorna::makeTray_(app, &mainWindow, vorna::infoWindowSource(&info));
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
    // The tray may still be laying out its icons, and Qt makes a new icon window whenever the
    // tray re-docks it: look the window up anew before each click, and click only once its place
    // on the screen has held still for a moment.
    QMenu* menu = icon->contextMenu();
    bool shown = false;
    bool found = false;
    for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
        const std::optional<QRect> at = settledIconPlace(xdotool);
        if (!at) {
            QApplication::processEvents(QEventLoop::AllEvents, 200);
            continue;
        }
        if (!found)
            say("at", QString("%1,%2").arg(at->x()).arg(at->y()));
        found = true;
        const QPoint centre = at->center();
        QProcess::execute(xdotool, {"mousemove", "--sync", QString::number(centre.x()),
                                    QString::number(centre.y()), "click", "1"});
        shown = waitFor([menu] { return menu->isVisible(); }, 3000);
    }
    if (!found) {
        say("click", "no icon window");
        return leave(1);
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
