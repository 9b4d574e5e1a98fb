// One copy per user and session, with a second process started the way the program starts: a
// later start shows the running copy's window and ends, another display has its own copy, a
// killed copy's lock and socket do not stop the next start, and a stranger's words show
// nothing.
#include "app/runtime/single_instance.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/tray/tray_menu.h"
#include "app/wait_until.h"
#include "platform/platform.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

using namespace std::chrono_literals;
using Start = SingleInstance::Start;

class SingleInstanceTest : public testing::Test {
  protected:
    void SetUp() override {
        // A runtime folder of this test's own (mkdtemp makes it 0700, as the session's is); on
        // Windows the program's folder in the local application data, here the same folder.
        env_.set("XDG_RUNTIME_DIR", runtime_.path().string())
            .set("LOCALAPPDATA", runtime_.path().string())
            .set("DISPLAY", ":42")
            .unset("WAYLAND_DISPLAY");
        names_ = instanceNamesForThisSession();
        ASSERT_TRUE(names_);
    }

    // The stand-in for another start, in this test's environment with display.
    static std::unique_ptr<QProcess> startProbe(const QString& mode,
                                                const QString& display = ":42") {
        auto probe = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display);
        probe->setProcessEnvironment(environment);
        probe->start(INSTANCE_PROBE_PATH, {mode});
        return probe;
    }

    // Runs the event loop (the running copy answers in it) until the probe has ended.
    static bool ended(QProcess& probe) {
        return test::waitUntil([&] { return probe.state() == QProcess::NotRunning; }, 60s);
    }

    test::TempDir runtime_;
    test::ScopedEnv env_;
    std::optional<InstanceNames> names_;
};

TEST_F(SingleInstanceTest, ALaterStartShowsTheRunningCopysWindowAndEnds) {
    const auto own = platform::instanceLockFolder();
    EXPECT_EQ(QFileInfo(names_->serverName).absolutePath().toStdString(),
              own ? own->generic_string() : runtime_.path().string());
    SingleInstance first(*names_);
    ASSERT_EQ(first.claim(), Start::First);
    QWidget window;
    ASSERT_TRUE(first.serve([&window] { bringUp(&window); }));
    test::LogCapture log;

    auto second = startProbe("second");
    ASSERT_TRUE(ended(*second));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(second->readAllStandardOutput().trimmed(), "handed over");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(log.contains("another start: main window shown"));
}

TEST_F(SingleInstanceTest, AnotherDisplayRunsACopyOfItsOwn) {
    SingleInstance first(*names_);
    ASSERT_EQ(first.claim(), Start::First);
    QWidget window;
    ASSERT_TRUE(first.serve([&window] { bringUp(&window); }));

    auto elsewhere = startProbe("second", ":43");
    ASSERT_TRUE(ended(*elsewhere));
    EXPECT_EQ(elsewhere->exitCode(), 3);
    EXPECT_EQ(elsewhere->readAllStandardOutput().trimmed(), "first");
    EXPECT_FALSE(window.isVisible());
}

TEST_F(SingleInstanceTest, AKilledCopysLockAndSocketDoNotStopTheNextStart) {
    auto killed = startProbe("hold");
    ASSERT_TRUE(
        test::waitUntil([&] { return killed->readAllStandardOutput().contains("ready"); }, 60s));
    killed->kill();  // SIGKILL: nothing is cleaned up
    ASSERT_TRUE(ended(*killed));
    // (On Linux the socket's file stays behind too, and listening again replaces it.)
    ASSERT_TRUE(QFileInfo::exists(names_->lockFile));

    SingleInstance next(*names_);
    EXPECT_EQ(next.claim(), Start::First);
    // Known to be gone at once, not waited out as a copy that does not answer.
    EXPECT_FALSE(next.takeover()) << *next.takeover();
    QWidget window;
    ASSERT_TRUE(next.serve([&window] { bringUp(&window); }));

    auto second = startProbe("second");
    ASSERT_TRUE(ended(*second));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(SingleInstanceTest, AnythingButTheRequestShowsNothing) {
    SingleInstance first(*names_);
    ASSERT_EQ(first.claim(), Start::First);
    QWidget window;
    ASSERT_TRUE(first.serve([&window] { bringUp(&window); }));

    for (const QByteArray& words : {QByteArray("hello\n"), QByteArray(200, 's')}) {
        QLocalSocket stranger;
        stranger.connectToServer(names_->serverName);
        ASSERT_TRUE(
            test::waitUntil([&] { return stranger.state() == QLocalSocket::ConnectedState; }, 60s));
        stranger.write(words);
        // The running copy hangs up on it.
        EXPECT_TRUE(test::waitUntil(
            [&] { return stranger.state() == QLocalSocket::UnconnectedState; }, 60s))
            << words.toStdString();
        EXPECT_EQ(stranger.readAll(), QByteArray());
    }
    EXPECT_FALSE(window.isVisible());
}

TEST_F(SingleInstanceTest, SilentConnectionsAreClosedAndCannotCrowdOutALaterStart) {
    SingleInstance first(*names_);
    ASSERT_EQ(first.claim(), Start::First);
    QWidget window;
    ASSERT_TRUE(first.serve([&window] { bringUp(&window); }));

    // Peers that connect and say nothing.
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i < 40; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(names_->serverName);
    }
    const auto connected = [&] {
        return std::count_if(silent.begin(), silent.end(), [](const auto& socket) {
            return socket->state() != QLocalSocket::UnconnectedState;
        });
    };
    // At most 16 are kept, and those only for a moment.
    ASSERT_TRUE(test::waitUntil([&] { return connected() <= 16; }, 60s)) << connected();
    auto second = startProbe("second");
    ASSERT_TRUE(test::waitUntil([&] { return connected() == 0; }, 60s)) << connected();
    ASSERT_TRUE(ended(*second));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(second->readAllStandardOutput().trimmed(), "handed over");
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace vorna
