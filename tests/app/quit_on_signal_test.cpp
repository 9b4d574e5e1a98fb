#include "app/runtime/quit_on_signal.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QTimer>

namespace vorna {
namespace {

// The application's event loop, ended by the signal; 99 when nothing ended it in time.
int runUntilQuit(int signal) {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(10000);
    QTimer::singleShot(0, [signal] { ::raise(signal); });
    return QCoreApplication::exec();
}

TEST(QuitOnSignal, SigintAndSigtermEndTheEventLoopWithZeroThenTheDefaultIsBack) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        {
            QuitOnSignal quit;
            EXPECT_EQ(runUntilQuit(signal), 0);
            // Again: each request is answered.
            EXPECT_EQ(runUntilQuit(signal), 0);
        }
        struct sigaction now {};
        ASSERT_EQ(::sigaction(signal, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
}

}  // namespace
}  // namespace vorna
