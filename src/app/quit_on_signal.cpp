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
    connect(&poll_, &QTimer::timeout, this, [] {
        if (quitSignal != 0)
            QCoreApplication::quit();
    });
    poll_.start();
}

QuitOnSignal::~QuitOnSignal() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

bool QuitOnSignal::received() {
    return quitSignal != 0;
}

}  // namespace vorna
