// The tray's icon variants, tool tip and notifications.
#include "app/tray/tray_status.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include "app/tray/status_icon.h"
#include "app/windows/theme.h"
#include "service_snapshots.h"

namespace vorna {
namespace {

using test::network;
using test::running;
using test::stopped;

// For each side and scale the four looks are drawn afresh, and the images are then compared with
// each other and sampled at a few points.
TEST(StatusIcon, DrawsEachLookAtEverySizeAndScale) {
    const QIcon base = appIcon();
    // The order matters: drawn[] follows it, so the checks below read index 0 as Unreachable, 2 as
    // AllOk and 3 as Attention.
    const ServiceLook looks[] = {ServiceLook::Unreachable, ServiceLook::NoNetworkOk,
                                 ServiceLook::AllOk, ServiceLook::Attention};
    for (const int side : {16, 22, 24, 32, 48, 64, 128}) {
        for (const qreal scale : {1.0, 2.0}) {
            std::vector<QImage> drawn;
            for (const ServiceLook look : looks) {
                const QIcon icon = statusIcon(base, look);
                const QPixmap pixmap = icon.pixmap(QSize(side, side), scale);
                ASSERT_FALSE(pixmap.isNull()) << side;
                // At scale 2.0 a 16 px icon is an image of 32 x 32 pixels, and its device
                // independent size is still 16 x 16. The sample points below therefore use the
                // image's own width and height, not side.
                EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(side, side)) << side;
                drawn.push_back(pixmap.toImage());
            }
            // Every look differs from the others at every size.
            for (size_t a = 0; a < drawn.size(); ++a) {
                for (size_t b = a + 1; b < drawn.size(); ++b)
                    EXPECT_NE(drawn[a], drawn[b]) << side << " " << a << " " << b;
            }
            // Unreachable: no colour left.
            const QImage& grey = drawn[0];
            // Every third pixel in both directions is sampled. Equal red, green and blue is what
            // makes a pixel grey, whatever its brightness.
            for (int y = 0; y < grey.height(); y += 3) {
                for (int x = 0; x < grey.width(); x += 3) {
                    const QColor pixel = grey.pixelColor(x, y);
                    EXPECT_TRUE(pixel.red() == pixel.green() && pixel.green() == pixel.blue())
                        << side << " at " << x << "," << y;
                }
            }
            // The badge's colour in the lower right corner: green for OK, orange for attention.
            const QPoint inBadge(drawn[2].width() * 3 / 4, drawn[2].height() * 3 / 4);
            // In a 16 px image this is the pixel (12, 12), in a 128 px image (96, 96).
            const QColor ok = drawn[2].pixelColor(inBadge);
            EXPECT_GT(ok.green(), ok.red()) << side;
            // Attention is sampled at a point of its own, (14, 13) in a 16 px image, not at the
            // one used for AllOk.
            const QColor attention =
                drawn[3].pixelColor(QPoint(drawn[3].width() * 7 / 8, drawn[3].height() * 13 / 16));
            EXPECT_GT(attention.red(), attention.blue()) << side;
        }
    }
}

TEST(TrayToolTip, NamesTheServiceStateAndEachNetworkWithItsAddressesAndStatus) {
    // One line for the service, then one per network: name, addresses and status, two spaces
    // apart. The second network has no name, so its ID stands in, and without addresses that part
    // is left out along with its spaces.
    EXPECT_EQ(trayToolTip(running({network("8056c2e21c000001", "研发测试网络", "OK",
                                           {"10.147.17.5/24", "fd80::1/88"}),
                                   network("8056c2e21c000002", "", "ACCESS_DENIED")})),
              "ZeroTier One: 运行中\n"
              "研发测试网络  10.147.17.5/24, fd80::1/88  正常\n"
              "8056c2e21c000002  等待授权");
    EXPECT_EQ(trayToolTip(stopped), "ZeroTier One: 已停止");
    // The snapshot still carries a network, but with the service's state unknown the tip doesn't
    // list it.
    EXPECT_EQ(trayToolTip({false, std::nullopt, AccessProblem::None,
                           running({network("a", "x", "OK")}).networks}),
              "ZeroTier One: 无法连接");
    // With no network list to show, the access problem takes the second line. The first line still
    // says what is known of the service, here that it runs.
    EXPECT_EQ(trayToolTip({false, true, AccessProblem::TokenRefused, nullptr}),
              "ZeroTier One: 运行中\n服务拒绝了访问令牌");
    EXPECT_EQ(trayToolTip({false, std::nullopt, AccessProblem::TokenUnreadable, nullptr}),
              "ZeroTier One: 无法连接\n无法读取服务的访问令牌");
}

// What Windows' notification area shows whole: whole lines are left out from the end, then whole
// addresses of the last line that is kept, and "…" shows where.
TEST(TrayToolTip, KeepsWithinTheSystemsLimitWithoutCuttingANameOrAnAddress) {
    const std::vector<std::string> addresses{"10.147.17.5/24",
                                             "fd80:56c2:e21c:0:199:9393:5a6c:1f26/88"};
    const ServiceSnapshot snapshot =
        running({network("8056c2e21c000001", "研发测试网络", "OK", addresses),
                 network("8056c2e21c000002", "office", "OK", {"172.22.0.9/16"}),
                 network("8056c2e21c000003", "", "ACCESS_DENIED")});
    const QString whole =
        "ZeroTier One: 运行中\n"
        "研发测试网络  10.147.17.5/24, fd80:56c2:e21c:0:199:9393:5a6c:1f26/88  正常\n"
        "office  172.22.0.9/16  正常\n"
        "8056c2e21c000003  等待授权";
    // Counted in UTF-16 units, line breaks included: 18 + 67 + 26 + 22. The limits below are
    // chosen around these lengths, so a changed text means working them out again.
    ASSERT_EQ(whole.size(), 133);
    struct Case {
        // Without a value the tip isn't shortened.
        std::optional<qsizetype> limit;
        QString tip;
    };
    // At 127 the last line gives way to "…", which leaves 112. At 100 that is still too long, so
    // office loses its address, and the tip comes to exactly 100. At 60 the office line goes too
    // and the first network keeps one address (49), at 40 none (33). At 20 only the service's line
    // and "…" are left (19).
    const Case cases[] = {
        {std::nullopt, whole},
        {133, whole},
        {127,
         "ZeroTier One: 运行中\n"
         "研发测试网络  10.147.17.5/24, fd80:56c2:e21c:0:199:9393:5a6c:1f26/88  正常\n"
         "office  172.22.0.9/16  正常\n"
         "…"},
        {100,
         "ZeroTier One: 运行中\n"
         "研发测试网络  10.147.17.5/24, fd80:56c2:e21c:0:199:9393:5a6c:1f26/88  正常\n"
         "office  …  正常\n"
         "…"},
        {60, "ZeroTier One: 运行中\n研发测试网络  10.147.17.5/24, …  正常\n…"},
        {40, "ZeroTier One: 运行中\n研发测试网络  …  正常\n…"},
        {20, "ZeroTier One: 运行中\n…"},
    };
    // A case without a limit is reported as -1.
    for (const auto& c : cases)
        EXPECT_EQ(trayToolTip(snapshot, c.limit), c.tip) << (c.limit ? *c.limit : -1);

    // The last line loses addresses rather than the whole line, and needs no "…" of its own.
    EXPECT_EQ(trayToolTip(running({network("a", "研发测试网络", "OK", addresses)}), 60),
              "ZeroTier One: 运行中\n研发测试网络  10.147.17.5/24, …  正常");

    // At every limit: within it, and each address there whole or not at all.
    for (qsizetype limit = 20; limit <= 140; ++limit) {
        const QString tip = trayToolTip(snapshot, limit);
        EXPECT_LE(tip.size(), limit);
        for (const std::string& address :
             {addresses[0], addresses[1], std::string("172.22.0.9/16")}) {
            const QString text = QString::fromStdString(address);
            // The first six characters, such as "10.147", occur nowhere else in the tip. If they
            // are there, the whole address must be too; a cut one would match only the first
            // search.
            EXPECT_EQ(tip.contains(text.left(6)), tip.contains(text)) << limit << " " << address;
        }
    }
}

// The order of the members counts: status is built on tray and the spies on status, and they are
// destroyed the other way round. The spies are in place before a test's first show(), so they
// record its signals too.
class TrayStatusTest : public ::testing::Test {
  protected:
    QSystemTrayIcon tray;
    // The tests expect notifications without switching them on first, so they have to be on from
    // construction.
    TrayStatus status{&tray, appIcon(), true};
    QSignalSpy looks{&status, &TrayStatus::lookChanged};
    QSignalSpy notes{&status, &TrayStatus::notified};

    // "summary: body" of each notification.
    QStringList bodies() const {
        QStringList out;
        for (const auto& note : notes)
            out << note.at(0).toString() + ": " + note.at(1).toString();
        return out;
    }
};

TEST_F(TrayStatusTest, FollowsTheServiceAndChangesTheIconOnlyWhenTheLookChanges) {
    status.show(stopped);
    EXPECT_EQ(status.look(), ServiceLook::Unreachable);
    EXPECT_EQ(tray.toolTip(), "ZeroTier One: 已停止");
    // A QIcon's cache key stays the same until another icon is set or its content changes, so
    // comparing keys shows whether the tray was given a newly drawn icon.
    const qint64 greyKey = tray.icon().cacheKey();
    status.show(stopped);
    EXPECT_EQ(tray.icon().cacheKey(), greyKey);

    const auto ok = running({network("8056c2e21c000001", "研发测试网络", "OK", {"10.0.0.2/24"})});
    status.show(ok);
    EXPECT_EQ(status.look(), ServiceLook::AllOk);
    EXPECT_NE(tray.icon().cacheKey(), greyKey);
    const qint64 okKey = tray.icon().cacheKey();
    status.show(ok);
    // Same look, other address: the tool tip has to follow although the icon stays.
    status.show(running({network("8056c2e21c000001", "研发测试网络", "OK", {"10.0.0.3/24"})}));
    EXPECT_EQ(tray.icon().cacheKey(), okKey);  // only the tool tip changed
    EXPECT_TRUE(tray.toolTip().contains("10.0.0.3/24"));

    status.show(running({network("8056c2e21c000001", "研发测试网络", "ACCESS_DENIED")}));
    EXPECT_EQ(status.look(), ServiceLook::Attention);
    status.show(running({}));
    EXPECT_EQ(status.look(), ServiceLook::NoNetworkOk);
    // One each for Unreachable, AllOk, Attention and NoNetworkOk. The first show() counts, the
    // repeated ones and the new address don't.
    EXPECT_EQ(looks.count(), 4);
}

TEST_F(TrayStatusTest, NotifiesEachChangeAfterTheFirstRefreshOnceAndOnlyWhileSwitchedOn) {
    const auto ok = running({network("8056c2e21c000001", "研发测试网络", "OK")});
    const auto denied = running({network("8056c2e21c000001", "研发测试网络", "ACCESS_DENIED")});
    status.show(denied);  // start-up: no notification, whatever the state
    status.show(denied);
    EXPECT_TRUE(bodies().isEmpty());

    // Each state is shown twice, and only the first of the two may notify.
    status.show(ok);
    status.show(ok);
    status.show(denied);
    status.show(denied);
    EXPECT_EQ(bodies(), (QStringList{"研发测试网络: 正常", "研发测试网络: 等待授权"}));

    // Stopping and starting are told as changes of the service alone: the network was denied
    // before and is OK afterwards, yet no line for it is expected.
    status.show(stopped);
    status.show(ok);
    status.show({false, true, AccessProblem::TokenRefused, nullptr});
    EXPECT_EQ(bodies().mid(2), (QStringList{"ZeroTier One: 服务已停止", "ZeroTier One: 服务已启动",
                                            "ZeroTier One: 服务拒绝了访问令牌"}));

    // Two network and three service notifications came before, so the count has to stay at 5.
    status.setNotificationsOn(false);
    status.show(ok);
    status.show(denied);
    status.show(stopped);
    EXPECT_EQ(notes.count(), 5);
    // Switched on again: changes from now on, none saved up.
    status.setNotificationsOn(true);
    // The last state shown while switched off was also stopped, so this is no change. It would be
    // one if the states passed meanwhile hadn't been followed.
    status.show(stopped);
    status.show(ok);
    EXPECT_EQ(bodies().mid(5), QStringList{"ZeroTier One: 服务已启动"});
}

}  // namespace
}  // namespace vorna
