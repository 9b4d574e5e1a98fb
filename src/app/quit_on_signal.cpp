#include "app/quit_on_signal.h"

#include <QCoreApplication>
#include <csignal>

namespace vorna {

namespace {
// The handler only stores a flag (async-signal-safe); the GUI thread looks at it. Polling a
// flag keeps this free of any operating-system specific wake-up channel.
volatile std::sig_atomic_t quitSignal = 0;

extern "C" void onQuitSignal(int signal) {
    quitSignal = signal;
}

constexpr int kPollMilliseconds = 100;
}  // namespace

QuitOnSignal::QuitOnSignal(QObject* parent) : QObject(parent) {
    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);
    poll_.setInterval(kPollMilliseconds);
    // exit() ends the event loop at once, as the tray's quit item does; quit() would first ask
    // the windows to close, and the main window answers that by hiding.
    connect(&poll_, &QTimer::timeout, this, [] {
        if (quitSignal != 0)
            QCoreApplication::exit(0);
    });
    poll_.start();
}

QuitOnSignal::~QuitOnSignal() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

}  // namespace vorna
