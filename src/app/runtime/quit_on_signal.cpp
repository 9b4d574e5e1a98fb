#include "app/runtime/quit_on_signal.h"

#include <QCoreApplication>

#include "app/threads/gui_handoff.h"
#include "core/log/logger.h"
#include "platform/platform.h"

namespace vorna {

QuitOnSignal::QuitOnSignal(QObject* parent) : QObject(parent) {
    // The watch's thread only posts: the GUI thread sleeps until the quit is its to carry out.
    // exit() ends the event loop at once, as the tray's quit item does; quit() would first ask
    // the windows to close, and the main window answers that by hiding.
    auto watch =
        platform::watchQuitRequests([this] { onGui(this, [] { QCoreApplication::exit(0); }); });
    if (!watch) {
        LogError(watch.error());
        return;
    }
    watch_ = std::move(*watch);
}

// The watch ends first, with its thread: nothing posts for this object once it is gone.
QuitOnSignal::~QuitOnSignal() = default;

}  // namespace vorna
