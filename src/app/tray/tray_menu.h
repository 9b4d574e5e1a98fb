#pragma once
// The tray icon and its menu, the only place from which the user quits the program, and the
// close handling of the main window.
#include <filesystem>
#include <functional>
#include <memory>

class QAction;
class QApplication;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace vorna {

class Autostart;
class InfoWindow;
using InfoWindowSource = std::function<InfoWindow*()>;

// Shows the window, raises it and gives it the focus: what "显示" does for the main window.
void bringUp(QWidget* window);

// The menu "VORNA": "显示" shows mainWindow, "托盘" hides it, "更多" shows the info window
// (asked of info when chosen), a separator, and "Quit", which ends the event loop. The caller
// owns the menu.
QMenu* makeTrayMenu(QWidget* mainWindow, InfoWindowSource info);

// Adds the check item "通知" to a menu made by makeTrayMenu, before its separator (the other
// items keep their order), checked when on; each toggle by the user is passed to changed.
QAction* addNotificationsItem(QMenu* menu, bool on, std::function<void(bool)> changed);

// Adds the check item "开机启动" to a menu made by makeTrayMenu, before its separator: checked
// while autostart is in effect (looked at again each time the menu opens); a toggle makes it
// start executable at login, or no longer. A failure is logged and the check mark keeps
// showing the state there is.
QAction* addAutostartItem(QMenu* menu, std::shared_ptr<Autostart> autostart,
                          const std::filesystem::path& executable);

// Sets the application's icon and, when the desktop has a system tray, shows the tray icon
// with the menu above (either mouse button opens it). A close request of mainWindow then
// hides it and logs "托盘.隐藏". Without a tray a hidden window could never come back, so
// there closing mainWindow ends the event loop like "Quit". Returns the tray icon (owned by
// app), or nullptr without a tray.
QSystemTrayIcon* makeTray_(QApplication& app, QWidget* mainWindow, InfoWindowSource info);

// The same with the tray's presence given (tests).
QSystemTrayIcon* makeTrayWith(QApplication& app, QWidget* mainWindow, InfoWindowSource info,
                              bool trayAvailable);

}  // namespace vorna
