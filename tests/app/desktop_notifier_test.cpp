// Notifications through the desktop's notification service: a stand-in for it on a private
// session bus, and the tray's balloon where none answers.
#include "app/tray/desktop_notifier.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <algorithm>

#include "app/tray/tray_status.h"
#include "app/wait_until.h"
#include "app/windows/theme.h"
#include "service_snapshots.h"
#include "support/log_capture.h"
#include "support/posix/fake_notifications.h"
#include "support/posix/private_bus.h"
#include "support/scoped_env.h"

namespace vorna::test {
namespace {

// Only hint names are compared, each as a whole string; the value a hint carried plays no part.
bool hasHint(const FakeNotifications::Notification& note, const std::string& name) {
    return std::find(note.hints.begin(), note.hints.end(), name) != note.hints.end();
}

class SessionBusTest : public ::testing::Test {
  protected:
    // The address has to be in the environment before a test body makes its notifier, because the
    // tests hand bus.address() only to the fake service. An empty address fails here, and the body
    // is then skipped.
    void SetUp() override {
        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
        env.set("DBUS_SESSION_BUS_ADDRESS", bus.address());
    }

    // Declared first and so destroyed last: env, log and whatever a test body made are gone before
    // the bus object is.
    PrivateBus bus{PrivateBus::Kind::Session};
    ScopedEnv env;
    LogCapture log;
};

// Three status changes are sent one at a time, then what the fake service received is compared
// with them: text, picture, and above all which earlier id each one replaces.
TEST_F(SessionBusTest, EachChangeGoesToTheServiceAndReplacesTheLastOneOfItsNetwork) {
    FakeNotifications service(bus.address());
    ASSERT_TRUE(service.serving());
    QSystemTrayIcon tray;
    TrayStatus status(&tray, appIcon(), true);
    QSignalSpy shown(&status.notifier(), &DesktopNotifier::shown);
    const auto shownCount = [&] { return shown.count(); };

    const auto lab = [](const char* state) {
        return network("8056c2e21c000001", "home-lab", state);
    };
    const auto cafe = [](const char* state) { return network("8056c2e21c000002", "cafe", state); };
    // This first status is the baseline the later ones are compared with. A notification for it
    // would make four received in the end, not three.
    status.show(running({lab("REQUESTING_CONFIGURATION"), cafe("OK")}));  // start-up: nothing
    status.show(running({lab("OK"), cafe("OK")}));
    // Each change waits for the signal of the one before, so the notifier has dealt with that one,
    // and with the id the service gave it, before the next change has to name that id.
    ASSERT_TRUE(waitUntil([&] { return shownCount() == 1; }));
    status.show(running({lab("ACCESS_DENIED"), cafe("OK")}));
    ASSERT_TRUE(waitUntil([&] { return shownCount() == 2; }));
    status.show(running({lab("ACCESS_DENIED"), cafe("NOT_FOUND")}));
    ASSERT_TRUE(waitUntil([&] { return shownCount() == 3; }));

    const auto received = service.received();
    ASSERT_EQ(received.size(), 3u);
    for (const auto& note : received) {
        EXPECT_EQ(note.appName, "VORNA");
        EXPECT_EQ(note.appIcon, "org.vorna.Vorna");
        EXPECT_TRUE(hasHint(note, "desktop-entry"));
        // The program's own icon travels with it: a build that is not installed has no icon
        // theme entry.
        EXPECT_EQ(note.imageWidth, 64);
        EXPECT_EQ(note.imageHeight, 64);
        // 64 rows of 64 pixels at 4 bytes each, 16384 bytes, so no padding between rows.
        EXPECT_EQ(note.imageBytes, 64u * 64u * 4u);
        // The same urgency is expected for all three, refused and missing networks as well as the
        // one that came up.
        EXPECT_EQ(note.urgency, 1);
    }
    EXPECT_EQ(received[0].summary, "home-lab");
    EXPECT_EQ(received[0].body, "正常");
    EXPECT_EQ(received[0].replacesId, 0u);
    // The same network again: in the place of the one before, not beside it.
    EXPECT_EQ(received[1].summary, "home-lab");
    EXPECT_EQ(received[1].body, "等待授权");
    EXPECT_EQ(received[1].replacesId, received[0].id);
    // Another network: a notification of its own.
    EXPECT_EQ(received[2].summary, "cafe");
    EXPECT_EQ(received[2].replacesId, 0u);
    // Replacing id 0 asks for a new notification, so the service must have given cafe an id
    // different from lab's.
    EXPECT_NE(received[2].id, received[0].id);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(shown.at(i).at(0).toBool()) << "shown by the service, not the balloon";
}

// The bus runs but nobody on it offers notifications yet, so the first two must reach the
// callback. The fake service joins only halfway through, with the same notifier still in use.
TEST_F(SessionBusTest, WithoutANotificationServiceTheBalloonShowsThemAndThatIsLoggedOnce) {
    std::vector<std::string> balloons;
    DesktopNotifier notifier(appIcon(),
                             [&](const QString& summary, const QString& body, bool warning) {
                                 // Each balloon becomes one string with "|!" added for a warning,
                                 // so a single comparison covers text, warning flag, order and
                                 // count.
                                 balloons.push_back(summary.toStdString() + "|" +
                                                    body.toStdString() + (warning ? "|!" : ""));
                             });
    QSignalSpy shown(&notifier, &DesktopNotifier::shown);
    notifier.notify("network a", "home-lab", "等待授权", true);
    ASSERT_TRUE(waitUntil([&] { return shown.count() == 1; }));
    notifier.notify("service", "ZeroTier One", "服务已启动", false);
    ASSERT_TRUE(waitUntil([&] { return shown.count() == 2; }));
    EXPECT_EQ(balloons,
              (std::vector<std::string>{"home-lab|等待授权|!", "ZeroTier One|服务已启动"}));
    // The signal's first argument tells who showed it: false for the balloon, true for the
    // service.
    EXPECT_FALSE(shown.at(0).at(0).toBool());
    const auto lines = log.messages();
    // Two notifications have fallen back by now, yet one line is expected: the log tells of the
    // missing service, not of each balloon.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("no notification service") != std::string::npos;
                            }),
              1)
        << log.text();

    // A service that appears later takes them from then on.
    FakeNotifications service(bus.address());
    ASSERT_TRUE(service.serving());
    notifier.notify("network a", "home-lab", "正常", false);
    ASSERT_TRUE(waitUntil([&] { return shown.count() == 3; }));
    EXPECT_TRUE(shown.at(2).at(0).toBool());
    // Still the two from before, so the third went to the service alone and was not shown twice.
    EXPECT_EQ(balloons.size(), 2u);
    ASSERT_EQ(service.received().size(), 1u);
    EXPECT_EQ(service.received()[0].replacesId, 0u);  // the balloon's had no id to replace
}

TEST_F(SessionBusTest, ABodyIsEscapedOnlyForAServiceThatReadsMarkup) {
    for (const bool markup : {false, true}) {
        FakeNotifications service(bus.address(), markup);
        ASSERT_TRUE(service.serving());
        // No balloon is given: the fake is already serving and is expected to take the
        // notification.
        DesktopNotifier notifier(appIcon(), {});
        QSignalSpy shown(&notifier, &DesktopNotifier::shown);
        // A network name from the service may hold anything.
        notifier.notify("network a", "<b>lab</b>", "R&D <i>net</i>", false);
        ASSERT_TRUE(waitUntil([&] { return shown.count() == 1; }));
        ASSERT_EQ(service.received().size(), 1u);
        EXPECT_EQ(service.received()[0].summary, "<b>lab</b>");  // the summary is plain text
        // With markup, "R&D <i>" has to arrive as "R&amp;D &lt;i&gt;", so the reader sees the
        // characters as typed; without markup the same escapes would be shown literally, so the
        // body goes unchanged.
        EXPECT_EQ(service.received()[0].body,
                  markup ? "R&amp;D &lt;i&gt;net&lt;/i&gt;" : "R&D <i>net</i>");
    }
}

}  // namespace
}  // namespace vorna::test
