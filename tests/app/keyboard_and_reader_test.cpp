// The windows with the keyboard alone and as a screen reader sees them (Qt's accessibility
// interfaces), and the list buttons' state at a glance.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app/windows/info_window.h"
#include "app/windows/network_state.h"
#include "app/windows/report_view.h"
#include "core/service/config_loading.h"
#include "core/service/context.h"
#include "shell_fixture.h"

namespace vorna::test {
namespace {

QString accessible(QObject* object, QAccessible::Text text) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face != nullptr ? face->text(text) : QString("<no interface>");
}

QAccessible::Role roleOf(QObject* object) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face != nullptr ? face->role() : QAccessible::NoRole;
}

class KeyboardAndReaderTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        service_.answer("GET", "/network", 200,
                        networkListJson({networkJson(kHome, "home"),
                                         withStatus(networkJson(kLab, "lab"), "ACCESS_DENIED")}));
        writeSavedNetworks({{"9a00000000000001", "cafe"}});
        (void)ztLoadCfg();
        pointAt(ztCtrlInfo, service_);
        buildWindows();
        refreshOnce();
        service_.clearRequests();
        w_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w_.get()));
    }

    QLineEdit* entry() const { return w_->findChild<QLineEdit*>("Text_joinNetworkID"); }
};

TEST_F(KeyboardAndReaderTest, EnterInTheIdEntryJoins) {
    entry()->setFocus();
    QTest::keyClicks(entry(), "0123456789abcdef");
    QTest::keyClick(entry(), Qt::Key_Return);
    ASSERT_TRUE(service_.waitForRequests(1));
    EXPECT_EQ(service_.requests().at(0).method, "POST");
    EXPECT_EQ(service_.requests().at(0).path, "/network/0123456789abcdef");
}

TEST_F(KeyboardAndReaderTest, EnterAndSpacePressAFocusedButton) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        CustomButton* lab = button(connectedList(), 1);
        lab->setFocus();
        QTest::keyClick(lab, key);
        ASSERT_TRUE(waitUntil([&] { return ctrl_->isVisible() && w_->isEnabled(); })) << key;
        EXPECT_EQ(ztCtrlInfo.curNwid(), kLab);

        // In the control window too: a permission box and the buttons.
        ctrl_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ctrl_.get()));
        service_.clearRequests();
        QCheckBox* dns = ctrl_->findChild<QCheckBox*>("check_Allow_DNS_Config");
        ASSERT_NE(dns, nullptr);
        dns->setFocus();
        QTest::keyClick(dns, key);
        ASSERT_TRUE(service_.waitForRequests(1)) << key;
        EXPECT_EQ(service_.requests().at(0).body, R"({"allowDNS":true})") << key;
        ASSERT_TRUE(waitUntil([&] { return !ctrl_->isVisible(); }));
        w_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w_.get()));
    }
}

TEST_F(KeyboardAndReaderTest, EscapeHidesTheControlAndInfoWindowsAsClosingDoes) {
    button(connectedList(), 0)->click();
    ASSERT_TRUE(waitUntil([&] { return ctrl_->isVisible() && w_->isEnabled(); }));
    ctrl_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ctrl_.get()));
    QTest::keyClick(ctrl_.get(), Qt::Key_Escape);
    EXPECT_FALSE(ctrl_->isVisible());

    InfoWindow& info = shell_->infoWindow();
    info.show();
    info.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&info));
    QTest::keyClick(&info, Qt::Key_Escape);
    EXPECT_FALSE(info.isVisible());
    EXPECT_TRUE(w_->isVisible());  // the program goes on
}

TEST_F(KeyboardAndReaderTest, TheInfoWindowOpensWithTheFocusOnTheReport) {
    std::atomic<int> checks = 0;
    InfoWindow info(InfoWindow::Maintenance{[&](std::stop_token) {
                                                ++checks;
                                                return PlanetCheckEnd::Done;
                                            },
                                            [&](std::stop_token) {
                                                ++checks;
                                                return UpdateCheckResult{};
                                            },
                                            {}});
    info.show();
    info.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&info));
    EXPECT_EQ(QApplication::focusWidget(), child<ReportView>(info, "reportView"));
    // A stray Space or Enter starts no update (and no restart).
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(checks.load(), 0);
    // After a click on the button the focus stays on the report: one check, not two.
    QTest::mouseClick(child<QPushButton>(info, "checkUpdateButton"), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), child<ReportView>(info, "reportView"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return checks.load() == 2; }));
    QTest::qWait(50);
    EXPECT_EQ(checks.load(), 2);  // the planet check and the update check, once
    EXPECT_TRUE(info.findChild<QProgressBar*>() == nullptr ||
                info.findChild<QProgressBar*>()->isHidden());
}

TEST_F(KeyboardAndReaderTest, WindowsAreFramesWithTheirTitles) {
    EXPECT_EQ(roleOf(w_.get()), QAccessible::Window);
    EXPECT_EQ(accessible(w_.get(), QAccessible::Name), "VORNA v0.2.2");
    InfoWindow& info = shell_->infoWindow();
    EXPECT_EQ(roleOf(&info), QAccessible::Window);
    EXPECT_EQ(accessible(&info, QAccessible::Name), "Info");
    EXPECT_EQ(accessible(child<ReportView>(info, "reportView"), QAccessible::Name), "诊断报告");
    button(connectedList(), 1)->click();
    ASSERT_TRUE(waitUntil([&] { return ctrl_->isVisible() && w_->isEnabled(); }));
    EXPECT_EQ(roleOf(ctrl_.get()), QAccessible::Window);
    EXPECT_EQ(accessible(ctrl_.get(), QAccessible::Name), "网络 lab");
}

TEST_F(KeyboardAndReaderTest, TheEntryTheListsAndEveryListButtonSpeakPlainText) {
    EXPECT_EQ(accessible(entry(), QAccessible::Name), "网络ID");
    EXPECT_EQ(accessible(entry(), QAccessible::Description),
              "16 位十六进制数字; 按 Enter 加入网络");
    EXPECT_EQ(accessible(connectedList(), QAccessible::Name), "已加入的网络");
    EXPECT_EQ(accessible(savedList(), QAccessible::Name), "已保存的网络");

    const struct {
        CustomButton* button;
        std::string name;
        QString description;
    } cases[] = {
        {button(connectedList(), 0), std::string(kHome) + " \xE2\x88\x9A         home",
         "状态: 正常\n10.147.17.5/24"},
        {button(connectedList(), 1), std::string(kLab) + " \xE2\x88\x9A          lab",
         "状态: 等待授权\n10.147.17.5/24"},
        {button(savedList(), 0), "9a00000000000001 -         cafe", "已保存, 未加入"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.button, nullptr);
        EXPECT_EQ(roleOf(c.button), QAccessible::Button) << c.name;
        EXPECT_EQ(accessible(c.button, QAccessible::Name).toStdString(), c.name);
        EXPECT_EQ(accessible(c.button, QAccessible::Description), c.description) << c.name;
    }
    // The tool tip says the state too.
    EXPECT_TRUE(button(connectedList(), 1)->toolTip().contains("状态: 等待授权"));

    // A status change reaches the description at the next refresh.
    service_.answer("GET", "/network", 200,
                    networkListJson({networkJson(kHome, "home"), networkJson(kLab, "lab")}));
    refreshOnce();
    EXPECT_EQ(accessible(button(connectedList(), 1), QAccessible::Description),
              "状态: 正常\n10.147.17.5/24");
}

// The colour of the state dot drawn on a button.
QColor dotColour(CustomButton* button) {
    const QImage face = button->grab().toImage();
    // The dot sits at the left of the contents, centred vertically: look along that row.
    const int y = face.height() / 2;
    for (int x = 0; x < face.width() / 4; ++x) {
        const QColor pixel = face.pixelColor(x, y);
        if (pixel.saturation() > 120)
            return pixel;
    }
    return {};
}

TEST_F(KeyboardAndReaderTest, EachConnectedButtonShowsItsNetworksStateBesideItsText) {
    CustomButton* home = button(connectedList(), 0);
    CustomButton* lab = button(connectedList(), 1);
    // The button's own text is kept as it is; the dot comes before it.
    EXPECT_EQ(home->textUtf8(), std::string(kHome) + " \xE2\x88\x9A         home");
    const QColor ok = dotColour(home);
    const QColor denied = dotColour(lab);
    ASSERT_TRUE(ok.isValid() && denied.isValid());
    EXPECT_LT(std::abs(ok.hue() - networkStateColour("OK").hue()), 12);
    EXPECT_LT(std::abs(denied.hue() - networkStateColour("ACCESS_DENIED").hue()), 12);
    // Saved buttons show a ring in the dot's place, with no colour of a state.
    CustomButton* saved = button(savedList(), 0);
    EXPECT_FALSE(saved->icon().isNull());
    EXPECT_FALSE(dotColour(saved).isValid());
    // The ids of both lists start in the same column.
    const QImage connectedFace = home->grab().toImage();
    const QImage savedFace = saved->grab().toImage();
    const auto firstInk = [](const QImage& face) {
        // The first column, right of the icon, where the text's ink begins.
        const int iconEnd = face.width() / 8;
        for (int x = iconEnd; x < face.width(); ++x) {
            for (int y = face.height() / 4; y < face.height() * 3 / 4; ++y) {
                if (face.pixelColor(x, y).lightness() < 80)
                    return x;
            }
        }
        return -1;
    };
    EXPECT_GT(firstInk(connectedFace), 0);
    EXPECT_EQ(firstInk(connectedFace), firstInk(savedFace));
}

TEST_F(KeyboardAndReaderTest, ALongNameIsCutAtTheEndAndTheIdsStayInOneColumn) {
    service_.answer("GET", "/network", 200,
                    networkListJson({networkJson(kHome, "home"),
                                     networkJson(kLab, "a-very-long-network-name-from-the-lab")}));
    refreshOnce();
    entry()->setFocus();  // no button shows focus
    CustomButton* home = button(connectedList(), 0);
    CustomButton* lab = button(connectedList(), 1);
    ASSERT_TRUE(waitUntil([&] { return lab->text().contains(QChar(0x2026)); }))
        << lab->text().toStdString();
    EXPECT_TRUE(lab->text().startsWith(kLab));
    EXPECT_TRUE(lab->toolTip().contains("a-very-long-network-name-from-the-lab"));
    ASSERT_EQ(home->size(), lab->size());
    // Both ids begin with the same fifteen characters: drawn in the same column, the left
    // third of the two faces (the dot and the start of the id) is the same picture.
    const QImage a = home->grab().toImage();
    const QImage b = lab->grab().toImage();
    ASSERT_GT(home->fontMetrics().horizontalAdvance(QString(kHome).left(15)), a.width() / 3);
    const QRect idStart(0, 0, a.width() / 3, a.height());
    EXPECT_EQ(a.copy(idStart), b.copy(idStart));
}

}  // namespace
}  // namespace vorna::test
