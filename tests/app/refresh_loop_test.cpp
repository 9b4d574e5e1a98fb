#include "app/runtime/refresh_loop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <ostream>
#include <thread>

#include "app/windows/info_window.h"
#include "app/windows/shortcut.h"
#include "core/service/config_loading.h"
#include "core/service/context.h"
#include "shell_fixture.h"

namespace vorna::test {
namespace {

class RefreshTest : public ShellTest {
  protected:
    // How many log lines hold fragment.
    long linesWith(std::string_view fragment) const {
        const auto lines = log_.levelsAndMessages();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(fragment) != std::string::npos;
        });
    }
};

TEST_F(RefreshTest, TwoRefreshesWithTwoNetworksLeaveExactlyTheirButtonsInOrder) {
    service_.answer(
        "GET", "/network", 200,
        networkListJson({networkJson(kLab, "lab"), networkJson(kHome, "办公室网络一")}));
    writeSavedNetworks({{kHome, "home"}, {"9a00000000000001", "cafe"}});
    (void)ztLoadCfg();
    pointAt(ztCtrlInfo, service_);
    buildWindows();
    ASSERT_EQ(buttonTexts(savedList()).size(), 2u);

    refreshOnce();
    const std::vector<std::string> expected{std::string(kLab) + " \xE2\x88\x9A          lab",
                                            std::string(kHome) + " \xE2\x88\x9A 办公室网络一"};
    EXPECT_EQ(buttonTexts(connectedList()), expected);
    EXPECT_EQ(buttonTexts(savedList()),
              std::vector<std::string>{"9a00000000000001 -         cafe"});
    const auto first = listButtons(connectedList());

    // The second refresh carries a changed record: same buttons, new records.
    service_.answer("GET", "/network", 200,
                    networkListJson({networkJson(kLab, "lab", false, false, false, true),
                                     networkJson(kHome, "办公室网络一")}));
    refreshOnce();
    EXPECT_EQ(buttonTexts(connectedList()), expected);
    EXPECT_EQ(listButtons(connectedList()), first);
    EXPECT_TRUE(listButtons(connectedList()).at(0)->Net->AllowDNS);
    EXPECT_EQ(listButtons(connectedList()).at(1)->Net->Id, kHome);
    EXPECT_EQ(buttonTexts(savedList()).size(), 1u);
}

TEST_F(RefreshTest, TheReportIsMadeWhileTheInfoWindowIsOpenAndAtOnceWhenItOpens) {
    service_.answer("GET", "/network", 200, networkListJson({networkJson(kHome, "home")}));
    buildWindows();
    InfoWindow& info = shell_->infoWindow();
    const RefreshTargets& targets = shell_->refreshTargets();

    // Before the first cycle there is nothing newer than the window's first text.
    info.show();
    EXPECT_EQ(info.report(), "null");
    info.hide();

    // Closed: the cycles make no report, and the window keeps what it had.
    const RefreshResult closed = collectOnce();
    EXPECT_FALSE(closed.report);
    applyRefresh(closed, targets);
    EXPECT_EQ(info.report(), "null");

    // Opening shows the latest cycle's data at once.
    info.show();
    EXPECT_TRUE(info.report().contains(kHome)) << info.report().toStdString();

    // Open: every cycle brings its report.
    service_.answer("GET", "/network", 200, networkListJson({networkJson(kLab, "lab")}));
    const RefreshResult open = collectOnce();
    ASSERT_TRUE(open.report);
    applyRefresh(open, targets);
    EXPECT_EQ(info.report().toStdString(), *open.report);
    EXPECT_TRUE(info.report().contains(kLab));

    // A cycle that made its report just before the window closed brings it after: it is dropped,
    // and the window, opened again, shows the latest cycle's data instead.
    const RefreshResult late = collectOnce();
    ASSERT_TRUE(late.report);
    info.hide();
    service_.answer("GET", "/network", 200, networkListJson({networkJson(kHome, "home")}));
    applyRefresh(collectOnce(), targets);
    applyRefresh(late, targets);
    info.show();
    EXPECT_TRUE(info.report().contains(kHome));
    EXPECT_FALSE(info.report().contains(kLab));
}

// The info windows that exist.
std::vector<InfoWindow*> infoWindows() {
    std::vector<InfoWindow*> found;
    // Top level widgets include hidden ones, so an empty result means that no info window has been
    // created, not merely that none is showing.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* info = qobject_cast<InfoWindow*>(window))
            found.push_back(info);
    }
    return found;
}

TEST_F(RefreshTest, TheInfoWindowIsMadeWhenTheShortcutFirstOpensIt) {
    service_.answer("GET", "/network", 200, networkListJson({networkJson(kHome, "home")}));
    buildWindows();
    refreshOnce();
    EXPECT_TRUE(infoWindows().empty());

    w_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w_.get()));
    auto* joinButton = child<QPushButton>(*w_, "btn_joinNetwork");
    joinButton->setFocus();
    QTest::keyClick(joinButton, Qt::Key_I, Qt::ControlModifier);
    const std::vector<InfoWindow*> made = infoWindows();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.front(), &shell_->infoWindow());
    EXPECT_TRUE(made.front()->isVisible());
    EXPECT_TRUE(made.front()->report().contains(kHome));
    EXPECT_TRUE(log_.contains("快捷键.Ctrl_Alt_I->kInfo"));
}

TEST_F(RefreshTest, TheShortcutsFreshReportIsWhatTheInfoWindowOpensWith) {
    buildWindows();
    refreshOnce();
    InfoWindow& info = shell_->infoWindow();
    // infoShortcutHandler returns a callable, and the trailing parentheses run it at once. The
    // text made by the lambda must win over the data of the cycle that has just run.
    infoShortcutHandler(infoWindowSource(&info),
                        [] { return std::string("made this moment\r\n"); })();
    EXPECT_TRUE(info.isVisible());
    EXPECT_EQ(info.report(), "made this moment\r\n");
}

// The focus chain from the join entry, keeping only the widgets of the window's column.
std::vector<QWidget*> tabOrder(MainWindow& w) {
    std::vector<QWidget*> column{child<QLineEdit>(w, "Text_joinNetworkID"),
                                 child<QPushButton>(w, "btn_joinNetwork"),
                                 child<QPushButton>(w, "oneServer_btn_status")};
    for (QWidget* list : {child<QWidget>(w, "networkListContainer_Conn"),
                          child<QWidget>(w, "networkListContainer_Disc")}) {
        for (CustomButton* button : listButtons(list))
            column.push_back(button);
    }
    std::vector<QWidget*> order;
    QWidget* const first = column.front();
    QWidget* at = first;
    do {
        if (std::find(column.begin(), column.end(), at) != column.end())
            order.push_back(at);
        at = at->nextInFocusChain();
    } while (at != first);
    return order;
}

TEST_F(RefreshTest, TabGoesDownTheWindowAlsoThroughButtonsMadeByARefresh) {
    service_.answer("GET", "/network", 200, networkListJson({networkJson(kLab, "lab")}));
    writeSavedNetworks({{"9a00000000000001", "cafe"}});
    (void)ztLoadCfg();
    pointAt(ztCtrlInfo, service_);
    buildWindows();
    refreshOnce();
    service_.answer("GET", "/network", 200,
                    networkListJson({networkJson(kLab, "lab"), networkJson(kHome, "home")}));
    refreshOnce();

    const auto connected = listButtons(connectedList());
    const auto saved = listButtons(savedList());
    ASSERT_EQ(connected.size(), 2u);
    ASSERT_EQ(saved.size(), 1u);
    const std::vector<QWidget*> expected{child<QLineEdit>(*w_, "Text_joinNetworkID"),
                                         child<QPushButton>(*w_, "btn_joinNetwork"),
                                         connected[0],
                                         connected[1],
                                         saved[0],
                                         child<QPushButton>(*w_, "oneServer_btn_status")};
    EXPECT_EQ(tabOrder(*w_), expected);
}

TEST_F(RefreshTest, ListsTheUserChangedAreBroughtBackInLineWhileTheServiceSaysTheSame) {
    service_.answer("GET", "/network", 200, networkListJson({networkJson(kHome, "home")}));
    buildWindows();
    refreshOnce();
    // A leave the service has not carried out yet: it still lists the network.
    w_->removeConnected(kHome);
    w_->addSaved(kHome, "        home");
    refreshOnce();
    EXPECT_EQ(buttonTexts(connectedList()),
              std::vector<std::string>{std::string(kHome) + " \xE2\x88\x9A         home"});
    EXPECT_TRUE(buttonTexts(savedList()).empty());
}

TEST_F(RefreshTest, AnUnreachableServiceKeepsTheLastListAndLogsTheFailure) {
    service_.answer("GET", "/network", 200, networkListJson({networkJson(kHome, "home")}));
    buildWindows();
    refreshOnce();
    service_.stop();
    refreshOnce();
    EXPECT_EQ(buttonTexts(connectedList()).size(), 1u);
    EXPECT_TRUE(log_.contains("ztCtrl_Update->Err:"));
}

TEST_F(RefreshTest, ANetworkWithoutIdLeavesTheSavedListAlone) {
    service_.answer("GET", "/network", 200, networkListJson({networkJson("", "odd")}));
    writeSavedNetworks({{kHome, "home"}});
    (void)ztLoadCfg();
    pointAt(ztCtrlInfo, service_);
    buildWindows();
    refreshOnce();
    EXPECT_EQ(buttonTexts(connectedList()).size(), 1u);
    EXPECT_EQ(buttonTexts(savedList()).size(), 1u);
}

struct ButtonCase {
    const char* name;
    std::string state;   // what the fake systemctl answers
    std::string before;  // the button's text before the cycle
    std::string after;

    // gtest finds this by argument lookup and prints the case name; otherwise it would dump the
    // bytes of the struct on a failure.
    friend void PrintTo(const ButtonCase& c, std::ostream* out) { *out << c.name; }
};

class ServiceButtonText : public RefreshTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ServiceButtonText, FollowsTheStateQuery) {
    buildWindows();
    serviceManager_.setState(GetParam().state);
    auto* serviceButton = child<QPushButton>(*w_, "oneServer_btn_status");
    serviceButton->setText(QString::fromStdString(GetParam().before));
    refreshOnce();
    EXPECT_EQ(serviceButton->text().toStdString(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceButtonText,
    ::testing::Values(
        ButtonCase{"Running", "active", " Server[未知] ", "Service RUNNING 点击停止"},
        ButtonCase{"Stopped", "inactive", "Service RUNNING 点击停止", "Service STOPPED 点击启动"},
        ButtonCase{"Failed", "broken", "Service RUNNING 点击停止", "Server 状态未知 "},
        // The service answers, but no unit of that name exists: started some other way.
        ButtonCase{"AnsweringButNoUnit", "missing", "Service STOPPED 点击启动",
                   "Service RUNNING 无法控制"},
        ButtonCase{"PendingKeepsTheText", "activating", "Service STOPPED 点击启动",
                   "Service STOPPED 点击启动"}),
    [](const auto& info) { return info.param.name; });

// A service that answers its API but that no service manager knows (run by hand, in a
// container, under OpenRC or runit): running, not controllable, and said once per change rather
// than at Error level every second; the tray says the same.
TEST_F(RefreshTest, AServiceThatNoServiceManagerKnowsIsRunningAndLoggedOncePerChange) {
    service_.answer("GET", "/network", 200, networkListJson({networkJson(kHome, "home")}));
    buildWindows();
    serviceManager_.setState("missing");
    for (int cycle = 0; cycle < 3; ++cycle)
        refreshOnce();
    EXPECT_EQ(child<QPushButton>(*w_, "oneServer_btn_status")->text(), "Service RUNNING 无法控制");
    EXPECT_TRUE(shell_->trayStatus().toolTip().startsWith("ZeroTier One: 运行中"))
        << shell_->trayStatus().toolTip().toStdString();
    EXPECT_EQ(linesWith("no such unit"), 1) << log_.text();
    EXPECT_EQ(linesWith("ERROR\t"), 0) << log_.text();

    // A tap starts and stops nothing: there is nothing here to do it with.
    QTest::mouseClick(child<QPushButton>(*w_, "oneServer_btn_status"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(serviceManager_.controls().empty());
    EXPECT_FALSE(child<QLineEdit>(*w_, "Text_joinNetworkID")->isHidden());

    // It stops answering: a change, said once (at Error level: no service to be found).
    service_.stop();
    for (int cycle = 0; cycle < 3; ++cycle)
        refreshOnce();
    EXPECT_EQ(child<QPushButton>(*w_, "oneServer_btn_status")->text(), "Server 状态未知 ");
    EXPECT_EQ(linesWith("no such unit"), 2) << log_.text();

    // A failing query is still logged at every cycle, as before.
    serviceManager_.setState("broken");
    refreshOnce();
    refreshOnce();
    EXPECT_EQ(linesWith("exit status 1"), 2 * 2) << log_.text();
}

TEST_F(RefreshTest, RunningStateIsLoggedAsItsPieces) {
    buildWindows();
    // No state is set here: the fake systemctl starts out as running.
    refreshOnce();
    EXPECT_TRUE(log_.contains("\t[: 4 RUNNING]\n")) << log_.text();
}

TEST_F(RefreshTest, ServiceButtonStopsAndStartsTheServiceAndHidesAndShowsTheControls) {
    buildWindows();
    refreshOnce();
    auto* serviceButton = child<QPushButton>(*w_, "oneServer_btn_status");
    auto* joinId = child<QLineEdit>(*w_, "Text_joinNetworkID");
    ASSERT_EQ(serviceButton->text(), "Service RUNNING 点击停止");
    QTest::mouseClick(serviceButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return joinId->isHidden(); }));
    ASSERT_TRUE(waitUntil([&] { return w_->isEnabled(); }));
    EXPECT_EQ(serviceManager_.controls(), std::vector<std::string>{"stop"});
    EXPECT_TRUE(child<QPushButton>(*w_, "btn_joinNetwork")->isHidden());
    EXPECT_TRUE(connectedList()->isHidden());
    EXPECT_TRUE(savedList()->isHidden());
    EXPECT_FALSE(serviceButton->isHidden());
    // The tap does not change the text; the next cycle does.
    EXPECT_EQ(serviceButton->text(), "Service RUNNING 点击停止");
    refreshOnce();
    ASSERT_EQ(serviceButton->text(), "Service STOPPED 点击启动");

    QTest::mouseClick(serviceButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !joinId->isHidden(); }));
    ASSERT_TRUE(waitUntil([&] { return w_->isEnabled(); }));
    EXPECT_EQ(serviceManager_.controls(), (std::vector<std::string>{"stop", "start"}));
    EXPECT_FALSE(savedList()->isHidden());
}

TEST_F(RefreshTest, ServiceButtonOfUnknownStateDoesNothing) {
    buildWindows();
    auto* serviceButton = child<QPushButton>(*w_, "oneServer_btn_status");
    for (const char* text : {" Server[未知] ", "Server 状态未知 "}) {
        serviceButton->setText(text);
        QTest::mouseClick(serviceButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(w_->isEnabled());
    }
    EXPECT_TRUE(serviceManager_.controls().empty());
    EXPECT_FALSE(child<QLineEdit>(*w_, "Text_joinNetworkID")->isHidden());
}

TEST_F(RefreshTest, StoppedFromOutsideKeepsTheControlsAndTheList) {
    service_.answer("GET", "/network", 200, networkListJson({networkJson(kHome, "home")}));
    buildWindows();
    refreshOnce();
    serviceManager_.setState("inactive");
    service_.stop();
    refreshOnce();
    EXPECT_EQ(child<QPushButton>(*w_, "oneServer_btn_status")->text(), "Service STOPPED 点击启动");
    EXPECT_FALSE(child<QLineEdit>(*w_, "Text_joinNetworkID")->isHidden());
    EXPECT_EQ(buttonTexts(connectedList()).size(), 1u);
}

TEST_F(RefreshTest, LoopHandsEachCycleToTheStatusConsumer) {
    service_.answer("GET", "/network", 200, networkListJson({networkJson(kHome, "home")}));
    buildWindows();
    {
        RefreshLoop loop(shell_->refreshTargets(), std::chrono::milliseconds(50));
        loop.start();
        ASSERT_TRUE(waitUntil([&] {
            return log_.contains("Refresh(textBox) ") &&
                   child<StatusLine>(*w_, "label_log")->text().size() == 19;
        }));
        loop.stop();
    }
    EXPECT_EQ(buttonTexts(connectedList()).size(), 1u);
    // Each time stamp is logged, then the consumer's second line, in this order.
    std::vector<std::string> consumer;
    for (const std::string& m : log_.messages()) {
        if (m.rfind("update = ", 0) == 0)
            consumer.push_back("update");
        if (m == "Refresh(textBox) ")
            consumer.push_back("refresh");
    }
    ASSERT_GE(consumer.size(), 2u);
    for (size_t i = 0; i + 1 < consumer.size(); i += 2) {
        EXPECT_EQ(consumer[i], "update");
        EXPECT_EQ(consumer[i + 1], "refresh");
    }
}

// The status consumer's time stamps logged so far.
size_t stampsLogged(const LogCapture& log) {
    size_t count = 0;
    for (const std::string& m : log.messages())
        count += m.rfind("update = ", 0) == 0 ? 1 : 0;
    return count;
}

TEST_F(RefreshTest, AGuiThreadThatFallsBehindIsShownOnlyTheNewestCycle) {
    service_.answer("GET", "/network", 200, networkListJson({networkJson(kHome, "home")}));
    buildWindows();
    RefreshTargets targets = shell_->refreshTargets();
    int shown = 0;
    targets.showService = [&shown](const ServiceSnapshot&) { ++shown; };
    RefreshLoop loop(targets, std::chrono::milliseconds(20));
    loop.start();
    // This thread, the GUI thread, does not come round to the results meanwhile: the cycles
    // go on without it.
    const auto waitForStamps = [&](size_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (stampsLogged(log_) < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return stampsLogged(log_) >= count;
    };
    ASSERT_TRUE(waitForStamps(2));
    service_.answer("GET", "/network", 200, networkListJson({networkJson(kLab, "lab")}));
    const size_t before = stampsLogged(log_);
    ASSERT_TRUE(waitForStamps(before + 2));
    loop.stop();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(buttonTexts(connectedList()),
              std::vector<std::string>{std::string(kLab) + " \xE2\x88\x9A          lab"});
}

}  // namespace
}  // namespace vorna::test
