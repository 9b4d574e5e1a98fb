#pragma once
// The keyboard shortcut Control+I on the main window, and its handler that opens the info
// window with a report made at that moment.
#include <functional>
#include <string>

class QShortcut;
class QWidget;

namespace vorna {

class InfoWindow;
using InfoWindowSource = std::function<InfoWindow*()>;

// Registers Control+I (without Shift or Alt) on window with handler. While a text entry of
// the window has the keyboard focus the combination belongs to the entry and the handler is
// not called. The shortcut is a child of window.
QShortcut* ShortcutConf(QWidget* window, std::function<void()> handler);

// The network, peer and status reports, made now from the service context.
std::string currentReport();

// The shortcut's handler: logs "快捷键.Ctrl_Alt_I->kInfo", hides the info window (asked of
// info at that moment), sets its report to a fresh one and shows it.
std::function<void()> infoShortcutHandler(InfoWindowSource info,
                                          std::function<std::string()> makeReport = currentReport);

}  // namespace vorna
