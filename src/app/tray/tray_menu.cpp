#include "app/tray/tray_menu.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include "app/tray/tray_status.h"
#include "app/windows/info_window.h"
#include "app/windows/theme.h"
#include "core/log/logger.h"
#include "core/settings/autostart.h"

namespace vorna {
void bringUp(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

namespace {

// Quitting ends the event loop directly. QCoreApplication::quit() would first ask every window
// to close, and the main window refuses that by hiding instead, which cancels the quit.
void endEventLoop() {
    QCoreApplication::exit(0);
}

// A close request of the main window hides it instead. Only while the application itself is
// quitting (QCoreApplication::quit() asks every window to close first, e.g. on a termination
// signal or at the end of the session) does the close go through, so it cannot cancel the quit.
class MainWindowCloseFilter : public QObject {
  public:
    MainWindowCloseFilter(QWidget* mainWindow, bool trayAvailable)
        : QObject(mainWindow), mainWindow_(mainWindow), trayAvailable_(trayAvailable) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (target == qApp && event->type() == QEvent::Quit) {
            quitting_ = true;
            // A quit refused by another window leaves the flag for this turn of the loop only.
            QTimer::singleShot(0, this, [this] { quitting_ = false; });
            return false;
        }
        if (target != mainWindow_ || event->type() != QEvent::Close || quitting_)
            return false;
        event->ignore();
        mainWindow_->hide();
        if (trayAvailable_) {
            LogInfo("托盘.隐藏");
        } else {
            endEventLoop();
        }
        return true;
    }

  private:
    QWidget* mainWindow_;
    bool trayAvailable_;
    bool quitting_ = false;
};

// Check items go after the window items and before the separator that sets "Quit" apart.
void insertBeforeSeparator(QMenu* menu, QAction* item) {
    QAction* before = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            before = action;
            break;
        }
    }
    menu->insertAction(before, item);
}

}  // namespace

QMenu* makeTrayMenu(QWidget* mainWindow, InfoWindowSource info) {
    auto* menu = new QMenu("VORNA");
    QPointer<QWidget> w = mainWindow;
    QObject::connect(menu->addAction(QCoreApplication::translate("TrayMenu", "显示")),
                     &QAction::triggered, menu, [w] {
                         LogInfo("托盘.显示");
                         if (w)
                             bringUp(w);
                     });
    QObject::connect(menu->addAction(QCoreApplication::translate("TrayMenu", "托盘")),
                     &QAction::triggered, menu, [w] {
                         LogInfo("托盘.隐藏");
                         if (w)
                             w->hide();
                     });
    QObject::connect(menu->addAction(QCoreApplication::translate("TrayMenu", "更多")),
                     &QAction::triggered, menu, [info = std::move(info)] {
                         LogInfo("托盘.更多");
                         if (InfoWindow* infoWS = info ? info() : nullptr)
                             bringUp(infoWS);
                     });
    // Qt adds no quit item of its own to a tray menu.
    menu->addSeparator();
    QAction* quit = menu->addAction(QCoreApplication::translate("TrayMenu", "Quit"));
    quit->setMenuRole(QAction::QuitRole);
    QObject::connect(quit, &QAction::triggered, menu, endEventLoop);
    return menu;
}

QAction* addNotificationsItem(QMenu* menu, bool on, std::function<void(bool)> changed) {
    auto* item = new QAction(notificationsItemText(), menu);
    item->setCheckable(true);
    item->setChecked(on);
    QObject::connect(item, &QAction::toggled, menu, [changed = std::move(changed)](bool checked) {
        LogInfo(std::string("托盘.通知 ") + (checked ? "on" : "off"));
        changed(checked);
    });
    insertBeforeSeparator(menu, item);
    return item;
}

QAction* addAutostartItem(QMenu* menu, std::shared_ptr<Autostart> autostart,
                          const std::filesystem::path& executable) {
    auto* item = new QAction(QCoreApplication::translate("TrayMenu", "开机启动"), menu);
    item->setCheckable(true);
    // The desktop's or the system's own settings may switch the entry off or remove it while
    // the program runs.
    const auto showState = [item, autostart] {
        const QSignalBlocker quiet(item);
        item->setChecked(autostart->enabled());
    };
    showState();
    QObject::connect(menu, &QMenu::aboutToShow, item, showState);
    QObject::connect(item, &QAction::toggled, menu,
                     [autostart, executable, showState](bool checked) {
                         LogInfo(std::string("托盘.开机启动 ") + (checked ? "on" : "off"));
                         if (const Outcome set = autostart->set(checked, executable); !set)
                             LogError(set.error());
                         showState();
                     });
    insertBeforeSeparator(menu, item);
    return item;
}

QSystemTrayIcon* makeTray_(QApplication& app, QWidget* mainWindow, InfoWindowSource info) {
    return makeTrayWith(app, mainWindow, std::move(info), QSystemTrayIcon::isSystemTrayAvailable());
}

QSystemTrayIcon* makeTrayWith(QApplication& app, QWidget* mainWindow, InfoWindowSource info,
                              bool trayAvailable) {
    app.setWindowIcon(appIcon());
    // Hidden windows are the normal state of this program: closing the last visible one must
    // not end it. Quitting is the menu's (or, without a tray, the main window's) decision.
    QApplication::setQuitOnLastWindowClosed(false);
    // The filter watches the application (it sees the main window's close requests there too).
    new MainWindowCloseFilter(mainWindow, trayAvailable);
    if (!trayAvailable)
        return nullptr;

    auto* tray = new QSystemTrayIcon(appIcon(), &app);
    // Gone before the application object starts tearing down the platform under it.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, tray, &QObject::deleteLater);
    tray->setToolTip("VORNA");
    QMenu* menu = makeTrayMenu(mainWindow, std::move(info));
    QObject::connect(tray, &QObject::destroyed, menu, &QObject::deleteLater);
    tray->setContextMenu(menu);
    // The context button opens the menu by itself; let the primary button open it too.
    QObject::connect(tray, &QSystemTrayIcon::activated, menu,
                     [menu](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger)
                             menu->popup(QCursor::pos());
                     });
    tray->show();
    return tray;
}

}  // namespace vorna
