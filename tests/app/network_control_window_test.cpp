/*
 * Clicks through the window that opens from a network's button and checks what it shows, which
 * requests reach a fake service and what the saved-networks file holds afterwards. A connected
 * network opens after a query to the service, with labels and permission boxes; a saved one opens
 * at once, without a request, with two buttons. Opening puts the network's id into ztCtrlInfo, and
 * the window's buttons act on that id. Requests pile up in the service, so tests clear them before
 * the step they examine. Sending ends after the click returns, hence the waits before many checks.
 */
#include "app/windows/network_control_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>

#include "core/service/config_loading.h"
#include "core/service/context.h"
#include "shell_fixture.h"

namespace vorna::test {
namespace {

// The object names of the widgets the window's layout holds, in its order.
std::vector<std::string> shownWidgets(NetworkControlWindow& ctrl) {
    // Each item in the layout must hold a widget, since widget() is null for a spacer or a nested
    // layout. Widgets left over from the other view would show up in this list.
    std::vector<std::string> names;
    QVBoxLayout* networkContainer = child<QVBoxLayout>(ctrl, "networkContainer");
    for (int i = 0; i < networkContainer->count(); ++i)
        names.push_back(networkContainer->itemAt(i)->widget()->objectName().toStdString());
    return names;
}

void clickCheckBox(QCheckBox* box) {
    // Aims at the indicator near the left edge. The middle of a wide box can lie outside the part
    // that reacts to the mouse.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

class ControlWindowTest : public ShellTest {
  protected:
    // Two connected networks (home with every permission on) and two saved ones.
    void SetUp() override {
        ShellTest::SetUp();
        service_.answer("GET", "/network", 200,
                        networkListJson({networkJson(kHome, "home", true, true, true, true),
                                         networkJson(kLab, "lab", false, false, false, false)}));
        // The file must be written before ztLoadCfg reads it, and the load must come before
        // buildWindows, which makes the saved buttons from what was loaded.
        writeSavedNetworks({{"9a00000000000001", "home"}, {"9a00000000000002", "cafe"}});
        (void)ztLoadCfg();
        pointAt(ztCtrlInfo, service_);
        buildWindows();
        refreshOnce();
        // Drops the request of the first refresh, so that tests can count from zero.
        service_.clearRequests();
    }

    // Waits for both conditions because the main window takes no input while the opening waits for
    // the service. A failed ASSERT leaves this helper but not the calling test.
    void openConnected(size_t index) {
        button(connectedList(), index)->click();
        ASSERT_TRUE(waitUntil([&] { return ctrl_->isVisible() && w_->isEnabled(); }));
    }

    // rfind with position 0 matches at the start of the text alone, where the id stands. An empty
    // id would match the first button. Returns nullptr if no button fits.
    CustomButton* savedButton(const std::string& id) {
        for (CustomButton* b : listButtons(savedList())) {
            if (b->textUtf8().rfind(id, 0) == 0)
                return b;
        }
        return nullptr;
    }

    // Reads the disk again on each call, so it shows the state at that moment. Text that is not
    // JSON makes the parse throw.
    nlohmann::json savedFile() { return nlohmann::json::parse(readFile(savedNetworksFile())); }
};

TEST_F(ControlWindowTest, ConnectedViewShowsTheButtonsRecordWithoutSendingAChange) {
    openConnected(0);
    EXPECT_EQ(ctrl_->windowTitle(), "home");
    const std::pair<const char*, QString> labels[] = {
        {"networkWS_Label_Network", QString("网络\t: ") + kHome},
        {"networkWS_Label_Ethernet", "网口\t: zt8056c2e2"},
        {"networkWS_Label_Device", "MAC\t: 02:04:60:8f:6b:b5"},
        {"networkWS_Label_Type", "类型\t: PRIVATE"},
        {"networkWS_Label_Status", "状态\t: OK"}};
    for (const auto& [name, text] : labels) {
        QLabel* label = child<QLabel>(*ctrl_, name);
        EXPECT_EQ(label->text(), text) << name;
        // Values from the service are never taken for markup.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
    }
    const std::pair<const char*, QString> boxes[] = {
        {"check_Allow_Managed", "Allow Managed Addresses"},
        {"check_Allow_Global_IPs", "Allow Assignment of Global IPs"},
        {"check_Allow_Default_Router", "Allow Default Router Override"},
        {"check_Allow_DNS_Config", "Allow DNS Configuration"}};
    // This network's record has every permission on, so a box that was never set would be noticed.
    for (const auto& [name, text] : boxes) {
        QCheckBox* box = child<QCheckBox>(*ctrl_, name);
        EXPECT_EQ(box->text(), text) << name;
        EXPECT_TRUE(box->isChecked()) << name;
    }
    EXPECT_EQ(child<QPushButton>(*ctrl_, "networkWS_btn_Disconnect")->text(), "离开");
    // The exact list also fixes the order and shows that the saved view's buttons are absent.
    EXPECT_EQ(shownWidgets(*ctrl_),
              (std::vector<std::string>{"networkWS_Label_Network", "networkWS_Label_Ethernet",
                                        "networkWS_Label_Device", "networkWS_Label_Type",
                                        "networkWS_Label_Status", "check_Allow_Managed",
                                        "check_Allow_Global_IPs", "check_Allow_Default_Router",
                                        "check_Allow_DNS_Config", "networkWS_btn_Disconnect"}));
    EXPECT_EQ(ztCtrlInfo.curNwid(), kHome);

    // The only request is the refresh of the list; setting the boxes sent nothing.
    const auto requests = service_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/network");
    EXPECT_TRUE(log_.contains("networkWS.showConnect()"));

    // 140 x 240, or larger where the content needs it; beside the main window.
    const QSize wanted = QSize(140, 240).expandedTo(ctrl_->minimumSizeHint());
    EXPECT_EQ(ctrl_->size(), wanted);
    EXPECT_EQ(ctrl_->geometry().x(), w_->geometry().x() - 295);
    EXPECT_EQ(ctrl_->geometry().y(), w_->geometry().y());
    // The left edges are 295 apart, so the window may be up to 295 wide before it reaches the main
    // window.
    EXPECT_LT(ctrl_->geometry().right(), w_->geometry().left());  // grown, yet beside it

    // Opening the other network sets the boxes to its record, still without sending.
    openConnected(1);
    EXPECT_EQ(ctrl_->windowTitle(), "lab");
    EXPECT_FALSE(child<QCheckBox>(*ctrl_, "check_Allow_Managed")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(*ctrl_, "check_Allow_DNS_Config")->isChecked());
    EXPECT_EQ(ztCtrlInfo.curNwid(), kLab);
    // The requests were not cleared in between, so this covers both openings.
    for (const auto& r : service_.requests())
        EXPECT_EQ(r.method, "GET");
}

TEST_F(ControlWindowTest, ConnectedViewOpensWhileTheServiceIsUnreachable) {
    // The view is filled from the record its button already holds, so a failed query does not keep
    // it from opening.
    service_.stop();
    openConnected(0);
    EXPECT_EQ(ctrl_->windowTitle(), "home");
    EXPECT_EQ(ztCtrlInfo.curNwid(), kHome);
}

TEST_F(ControlWindowTest, MainWindowIgnoresInputWhileTheOpeningWaitsForTheService) {
    service_.hold();
    button(connectedList(), 0)->click();
    // Once the request has arrived and is held, the opening is certain to be half done.
    ASSERT_TRUE(service_.waitForRequests(1));
    // Lets pending events run first, so that a window shown too early would be caught by the
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w_->isEnabled());
    EXPECT_FALSE(ctrl_->isVisible());
    service_.release();
    ASSERT_TRUE(waitUntil([&] { return ctrl_->isVisible() && w_->isEnabled(); }));
}

TEST_F(ControlWindowTest, SavedViewShowsTheIdTheNameAndTwoButtons) {
    savedButton("9a00000000000001")->click();
    // Checked without a wait: this view asks the service nothing and is open when click() returns.
    ASSERT_TRUE(ctrl_->isVisible());
    EXPECT_EQ(ctrl_->windowTitle(), "home");
    EXPECT_EQ(child<QLabel>(*ctrl_, "networkWS_Label_Network")->text(), "网络\t: 9a00000000000001");
    EXPECT_EQ(child<QPushButton>(*ctrl_, "networkWS_btn_ReConnect")->text(), " 连接 ");
    EXPECT_EQ(child<QPushButton>(*ctrl_, "networkWS_btn_Forget")->text(), " 忘记 ");
    EXPECT_EQ(shownWidgets(*ctrl_),
              (std::vector<std::string>{"networkWS_Label_Network", "networkWS_btn_ReConnect",
                                        "networkWS_btn_Forget"}));
    EXPECT_EQ(ztCtrlInfo.curNwid(), "9a00000000000001");
    EXPECT_EQ(ctrl_->size(), QSize(140, 80).expandedTo(ctrl_->minimumSizeHint()));
    EXPECT_EQ(ctrl_->geometry().x(), w_->geometry().x() - 220);
    EXPECT_EQ(ctrl_->geometry().y(), w_->geometry().y());
    // Here the left edges are 220 apart, as this view is narrower.
    EXPECT_LT(ctrl_->geometry().right(), w_->geometry().left());
    EXPECT_TRUE(log_.contains("networkWS.showDisConn()"));
    EXPECT_EQ(service_.requestCount(), 0u);
}

TEST_F(ControlWindowTest, ConnectRejoinsCurNwidAndHides) {
    savedButton("9a00000000000002")->click();
    QTest::mouseClick(child<QPushButton>(*ctrl_, "networkWS_btn_ReConnect"), Qt::LeftButton);
    // The window hides within the click, before the request is known to have arrived.
    EXPECT_FALSE(ctrl_->isVisible());
    ASSERT_TRUE(service_.waitForRequests(1));
    const auto request = service_.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/network/9a00000000000002");
    EXPECT_EQ(request.body, "{}");
    // The log line may come later than the request, so it is waited for.
    ASSERT_TRUE(waitUntil([&] { return log_.contains("networkWS_btn_ReConnect"); }));
    // The saved button stays until a refresh finds the network.
    EXPECT_NE(savedButton("9a00000000000002"), nullptr);
}

struct PermissionCase {
    const char* name;
    const char* box;             // its object name
    const char* bodyAfterClick;  // home starts with every permission on

    // Found by the test library through argument lookup. Without it a failing case would be
    // printed as the raw bytes of its pointers.
    friend void PrintTo(const PermissionCase& c, std::ostream* out) { *out << c.name; }
};

// SetUp runs anew for each case, so each one starts with all permissions on and switches off a
// single one.
class PermissionChange : public ControlWindowTest,
                         public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(PermissionChange, SendsTheKindAndNewStateForCurNwidAndHides) {
    openConnected(0);
    // Opening the view sent a GET, which would otherwise be request 0 below.
    service_.clearRequests();
    QCheckBox* box = child<QCheckBox>(*ctrl_, GetParam().box);
    clickCheckBox(box);
    EXPECT_FALSE(box->isChecked());
    ASSERT_TRUE(service_.waitForRequests(1));
    const auto request = service_.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, std::string("/network/") + kHome);
    // The body names the clicked permission and no other, so the service keeps the rest as they
    // are.
    EXPECT_EQ(request.body, GetParam().bodyAfterClick);
    ASSERT_TRUE(waitUntil([&] { return !ctrl_->isVisible(); }));
}

// The last argument names each case by its name field, as in PermissionChange...Managed. These
// names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionChange,
    ::testing::Values(
        PermissionCase{"Managed", "check_Allow_Managed", R"({"allowManaged":false})"},
        PermissionCase{"Global", "check_Allow_Global_IPs", R"({"allowGlobal":false})"},
        PermissionCase{"Default", "check_Allow_Default_Router", R"({"allowDefault":false})"},
        PermissionCase{"DNS", "check_Allow_DNS_Config", R"({"allowDNS":false})"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ControlWindowTest, PermissionOnSendsTrue) {
    // lab starts with every permission off, so one click turns this one on and must send true.
    openConnected(1);
    service_.clearRequests();
    clickCheckBox(child<QCheckBox>(*ctrl_, "check_Allow_DNS_Config"));
    ASSERT_TRUE(service_.waitForRequests(1));
    EXPECT_EQ(service_.requests().at(0).path, std::string("/network/") + kLab);
    EXPECT_EQ(service_.requests().at(0).body, R"({"allowDNS":true})");
}

TEST_F(ControlWindowTest, WhileOpenTheConnectedViewFollowsEachRefresh) {
    openConnected(1);  // lab: OK, every permission off
    ASSERT_EQ(child<QLabel>(*ctrl_, "networkWS_Label_Status")->text(), "状态\t: OK");
    // Changes the name, the status and one permission at once. The last flag of networkJson is the
    // DNS one, as the checks below show.
    service_.answer(
        "GET", "/network", 200,
        networkListJson(
            {networkJson(kHome, "home", true, true, true, true),
             withStatus(networkJson(kLab, "lab-2", false, false, false, true), "ACCESS_DENIED")}));
    refreshOnce();
    EXPECT_TRUE(ctrl_->isVisible());
    EXPECT_EQ(child<QLabel>(*ctrl_, "networkWS_Label_Status")->text(), "状态\t: ACCESS_DENIED");
    EXPECT_TRUE(child<QCheckBox>(*ctrl_, "check_Allow_DNS_Config")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(*ctrl_, "check_Allow_Managed")->isChecked());
    EXPECT_EQ(ctrl_->windowTitle(), "lab-2");
    // Following the service sends nothing.
    const auto requests = service_.requests();
    // Counts POSTs alone, since opening and refreshing send GETs. A box set by a refresh must not
    // pass for a click, or each refresh would send a change back.
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const auto& r) { return r.method == "POST"; }),
              0);

    // The user turns a permission on; while that is on its way, a refresh that still has the
    // old state leaves the box as the user set it, and follows the others.
    service_.clearRequests();
    // Keeps the answer back, so the change stays unfinished while the older state arrives.
    service_.hold();
    clickCheckBox(child<QCheckBox>(*ctrl_, "check_Allow_Managed"));
    ASSERT_TRUE(service_.waitForRequests(1));
    // A copy of the button's record, so the edits below do not touch the list itself.
    SZtNetwok stale = *button(connectedList(), 1)->Net;
    stale.AllowManaged = false;
    stale.AllowGlobal = true;
    // Called directly: a real refresh would ask the service, which is holding its answers. Managed
    // arrives as off against the user's on, and Global as on against the shown off, so the two
    // checks tell keeping from following.
    ctrl_->followRefresh({*button(connectedList(), 0)->Net, stale}, false);
    EXPECT_TRUE(child<QCheckBox>(*ctrl_, "check_Allow_Managed")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(*ctrl_, "check_Allow_Global_IPs")->isChecked());
    service_.release();
    ASSERT_TRUE(waitUntil([&] { return !ctrl_->isVisible(); }));
}

TEST_F(ControlWindowTest, TheConnectedViewClosesWhenItsNetworkGoesOrTheServiceStops) {
    openConnected(1);
    // The network left from elsewhere (zerotier-cli, another program).
    service_.answer("GET", "/network", 200,
                    networkListJson({networkJson(kHome, "home", true, true, true, true)}));
    refreshOnce();
    EXPECT_FALSE(ctrl_->isVisible());

    openConnected(0);
    // With nothing changed a refresh leaves the view open, so the closing below is due to the
    // stopped service.
    refreshOnce();
    EXPECT_TRUE(ctrl_->isVisible());
    // The manager reports the service as inactive and the service no longer answers. Being
    // unreachable alone does not prevent the view from opening, as an earlier test shows.
    serviceManager_.setState("inactive");
    service_.stop();
    refreshOnce();
    EXPECT_FALSE(ctrl_->isVisible());
}

TEST_F(ControlWindowTest, TheSavedViewIsLeftAloneByRefreshes) {
    savedButton("9a00000000000002")->click();
    ASSERT_TRUE(ctrl_->isVisible());
    // The same state closes the connected view, but a saved network does not depend on a running
    // service.
    serviceManager_.setState("inactive");
    refreshOnce();
    EXPECT_TRUE(ctrl_->isVisible());
    EXPECT_EQ(child<QLabel>(*ctrl_, "networkWS_Label_Network")->text(), "网络\t: 9a00000000000002");
}

TEST_F(ControlWindowTest, LeaveMovesTheNetworkToTheSavedListAndFile) {
    openConnected(1);
    service_.clearRequests();
    QTest::mouseClick(child<QPushButton>(*ctrl_, "networkWS_btn_Disconnect"), Qt::LeftButton);
    // No refresh is run here: the leave itself has to take the button out of the list.
    ASSERT_TRUE(waitUntil([&] { return buttonTexts(connectedList()).size() == size_t{1}; }))
        << ::testing::PrintToString(buttonTexts(connectedList()).size());
    EXPECT_EQ(button(connectedList(), 0)->Net->Id, kHome);
    // Appended at the end. lab was not saved when the program started; the leave saved it,
    // and its button shows the name the file holds now, as the next start would.
    ASSERT_TRUE(waitUntil([&] { return buttonTexts(savedList()).size() == size_t{3}; }))
        << ::testing::PrintToString(buttonTexts(savedList()).size());
    // The name is right-aligned in twelve characters after the dash and a space, so lab gets nine
    // spaces of padding.
    EXPECT_EQ(buttonTexts(savedList()).back(), std::string(kLab) + " -          lab");
    ASSERT_TRUE(service_.waitForRequests(1));
    EXPECT_EQ(service_.requests().at(0).method, "DELETE");
    EXPECT_EQ(service_.requests().at(0).path, std::string("/network/") + kLab);
    ASSERT_TRUE(waitUntil([&] { return !ctrl_->isVisible(); }));
    const nlohmann::json file = savedFile();
    // An ASSERT, because reading a missing key of a const json object is undefined.
    ASSERT_TRUE(file.contains(kLab));
    EXPECT_EQ(file[kLab]["name"], "lab");
    EXPECT_TRUE(file.contains("9a00000000000001"));

    // The new saved button opens the saved view of the network it stands for.
    listButtons(savedList()).back()->click();
    EXPECT_EQ(ztCtrlInfo.curNwid(), kLab);
    EXPECT_EQ(ctrl_->windowTitle(), "lab");
}

TEST_F(ControlWindowTest, LeaveShowsTheNameTheSavedFileHoldsNow) {
    // A connected network that is also saved: its saved button is removed by the refresh and
    // comes back from the leave, with the name the leave stored (the service's, now).
    service_.answer("GET", "/network", 200,
                    networkListJson({networkJson("9a00000000000002", "cafe2")}));
    refreshOnce();
    EXPECT_EQ(buttonTexts(savedList()),
              std::vector<std::string>{"9a00000000000001 -         home"});
    openConnected(0);
    QTest::mouseClick(child<QPushButton>(*ctrl_, "networkWS_btn_Disconnect"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return buttonTexts(savedList()).size() == size_t{2}; }))
        << ::testing::PrintToString(buttonTexts(savedList()).size());
    EXPECT_EQ(buttonTexts(savedList()).back(), "9a00000000000002 -        cafe2");
    EXPECT_EQ(savedFile()["9a00000000000002"]["name"], "cafe2");
}

TEST_F(ControlWindowTest, LeaveOfANetworkTheFileCannotTakeFallsBackToTheStartUpName) {
    // The saved-networks file is unreadable: the leave cannot store the network, and the
    // button shows the name of the start-up list (none for lab).
    writeFile(savedNetworksFile(), "not json");
    service_.answer(
        "GET", "/network", 200,
        networkListJson({networkJson("9a00000000000002", "cafe2"), networkJson(kLab, "lab")}));
    refreshOnce();
    // Index 0 twice: once the first network has left, the second one moves up to its place.
    for (size_t index : {size_t{0}, size_t{0}}) {
        openConnected(index);
        QTest::mouseClick(child<QPushButton>(*ctrl_, "networkWS_btn_Disconnect"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !ctrl_->isVisible(); }));
    }
    const auto saved = buttonTexts(savedList());
    ASSERT_EQ(saved.size(), 3u);
    // The start-up name cafe and not the service's cafe2, since the newer name could not be
    // stored. The button of home was there all along and stays first.
    EXPECT_EQ(saved[1], "9a00000000000002 -         cafe");
    // A network without a name has no padding after the dash.
    EXPECT_EQ(saved[2], std::string(kLab) + " - ");
}

TEST_F(ControlWindowTest, ForgetRemovesTheSavedButtonAndFileEntryWithoutAskingTheService) {
    savedButton("9a00000000000002")->click();
    QTest::mouseClick(child<QPushButton>(*ctrl_, "networkWS_btn_Forget"), Qt::LeftButton);
    EXPECT_FALSE(ctrl_->isVisible());
    ASSERT_TRUE(waitUntil([&] {
        return buttonTexts(savedList()) ==
               std::vector<std::string>{"9a00000000000001 -         home"};
    })) << ::testing::PrintToString(buttonTexts(savedList()));
    // The file is read once the window takes input again, not merely once the button is gone.
    ASSERT_TRUE(waitUntil([&] { return ctrl_->isEnabled(); }));
    const nlohmann::json file = savedFile();
    EXPECT_FALSE(file.contains("9a00000000000002"));
    EXPECT_TRUE(file.contains("9a00000000000001"));
    // Forgetting concerns the saved list alone, so the service must not hear of it.
    EXPECT_EQ(service_.requestCount(), 0u);
}

TEST_F(ControlWindowTest, ForgetOfASavedEntryWithoutIdRemovesOnlyItsOwnButton) {
    // An entry stored as {} (a leave of a network the service no longer listed) loads with an
    // empty id; an empty id is contained in every text, so it must not pick the first button.
    writeFile(savedNetworksFile(),
              R"({"9a00000000000001":{"id":"9a00000000000001","name":"home","settings":""},)"
              R"("9a00000000000009":{}})");
    // Drops the entries SetUp loaded, so that the list holds just the two from the new file.
    ztSaves.clear();
    (void)ztLoadCfg();
    pointAt(ztCtrlInfo, service_);
    // Builds the windows again, because the earlier ones have buttons for the old list.
    buildWindows();
    CustomButton* empty = nullptr;
    for (CustomButton* b : listButtons(savedList())) {
        // With an empty id the text begins with the separator. savedButton("") would not do here,
        // as it returns the first button whatever its id.
        if (b->textUtf8().rfind(" - ", 0) == 0)
            empty = b;
    }
    ASSERT_NE(empty, nullptr);
    empty->click();
    EXPECT_EQ(ztCtrlInfo.curNwid(), "");
    QTest::mouseClick(child<QPushButton>(*ctrl_, "networkWS_btn_Forget"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        // The button of home comes first in the list and must be the one that remains.
        return buttonTexts(savedList()) ==
               std::vector<std::string>{"9a00000000000001 -         home"};
    })) << ::testing::PrintToString(buttonTexts(savedList()));
}

}  // namespace
}  // namespace vorna::test
