// The members window against the fake service, with a neighbour table in a file standing in for
// the system's (VORNA_NEIGHBOUR_TABLE).
#include "app/windows/members_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <nlohmann/json.hpp>

#include "app/windows/custom_button.h"
#include "app/windows/members_model.h"
#include "app/windows/members_windows.h"
#include "core/members/member_mac.h"
#include "core/members/neighbour_source.h"
#include "find_child.h"
#include "platform/platform.h"
#include "shell_fixture.h"

namespace vorna::test {
namespace {

namespace fs = std::filesystem;

// The service answers with this id and neighbourLine derives MAC addresses from it. Both must use
// the same one, or the table's lines would not belong to the network the window shows.
constexpr const char* networkId = "8056c2e21c000001";
// The adapter the network's port device (as networkJson names it) stands for here.
const std::string adapter = platform::adapterNameOfNetwork(networkId, "zt8056c2e2");
// The address the fake /status answer reports, so the window marks this node's row as this
// computer.
constexpr const char* ownNode = "89e92ceee5";

// Builds one line of the table. The MAC is computed from the node and the network, which lets the
// window work back from a line to its member. Both ids must parse, as the results are dereferenced
// unchecked.
std::string neighbourLine(const std::string& address, const std::string& node) {
    const MacAddress mac = memberMac(*nodeAddressValue(node), *networkIdValue(networkId));
    return address + " dev " + adapter + " lladdr " + macText(mac) + " REACHABLE\n";
}

// A peer as the service lists it: direct with a path that received a packet ago ms ago, or
// relayed without one.
nlohmann::json peerJson(const std::string& node, int latency, bool direct, int64_t ago = 2000) {
    // The service's times are milliseconds since the epoch, so an age is a subtraction from now.
    // The default 2000 is under ten seconds and reads as 刚刚, while 61000 reads as 1 分钟前.
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // An explicit array: a default json value would be written as null, and a relayed peer must
    // carry an empty list.
    nlohmann::json paths = nlohmann::json::array();
    if (direct) {
        paths.push_back({{"active", true},
                         {"address", "203.0.113.7/9993"},
                         {"expired", false},
                         {"lastReceive", now - ago},
                         {"lastSend", now - ago},
                         {"preferred", true}});
    }
    return {{"address", node},
            {"latency", latency},
            {"paths", paths},
            {"role", "LEAF"},
            {"version", "1.14.1"}};
}

class MembersWindowTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        table_ = temp_.path() / "neigh.txt";
        // Set before a test builds its windows. The file does not exist yet; each test writes its
        // own.
        env_.set(neighbourTableVariable, table_.string());
        service_.answer("GET", "/network", 200, networkListJson({networkJson(networkId, "lab")}));
        service_.answer("GET", "/status", 200,
                        std::string(R"({"address":")") + ownNode + R"(","online":true})");
    }

    // An empty vector becomes the JSON text [], so setPeers({}) means a service that knows no
    // peers.
    void setPeers(const std::vector<nlohmann::json>& peers) {
        service_.answer("GET", "/peer", 200, nlohmann::json(peers).dump());
    }

    // The window of the network, opened from its button's right-button menu as a user would.
    MembersWindow* openFromMenu() {
        // Each missing step returns nullptr, so the caller's ASSERT_NE stops the test instead of a
        // crash here.
        CustomButton* network = button(connectedList(), 0);
        if (network == nullptr)
            return nullptr;
        // The signal is emitted directly, without a mouse event. The menu has to open without
        // blocking, because it is looked up among the button's children once the emit returns.
        emit network->customContextMenuRequested(QPoint(2, 2));
        auto* menu = network->findChild<QMenu*>();
        if (menu == nullptr)
            return nullptr;
        QAction* members = menu->findChild<QAction*>("openMembers");
        if (members == nullptr || members->text() != "网络成员")
            return nullptr;
        members->trigger();
        // Triggering an action from code does not close its menu, as a click on it would.
        menu->close();
        return shell_->membersWindows().window(networkId);
    }

    QTableView* table(MembersWindow* window) const {
        return child<QTableView>(*window, "membersTable");
    }

    // Reads the display text from the model and not from the view, so rows scrolled out of sight
    // are included.
    std::vector<QStringList> rows(MembersWindow* window) const {
        std::vector<QStringList> cells;
        QAbstractItemModel* model = table(window)->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList line;
            for (int column = 0; column < model->columnCount(); ++column)
                line << model->index(row, column).data().toString();
            cells.push_back(line);
        }
        return cells;
    }

    // A hidden label counts as an empty text, so "" means that no message is shown, even if an old
    // one is still in the label.
    QString statusLine(MembersWindow* window) const {
        auto* status = child<QLabel>(*window, "membersStatus");
        return status->isVisible() ? status->text() : QString();
    }

    fs::path table_;
};

TEST_F(MembersWindowTest, OpensFromTheNetworksMenuAndListsItsOwnAddressesThenEachMember) {
    // Four lines make three members, because two lines carry the same node. With this computer's
    // own row that gives the four rows waited for. The link-local fe80::1 does not appear among
    // the member's addresses.
    writeFile(table_, neighbourLine("10.147.17.9", "1111111111") +
                          neighbourLine("fe80::1", "1111111111") +
                          neighbourLine("10.147.17.30", "2222222222") +
                          neighbourLine("10.147.17.12", "3333333333"));
    setPeers({peerJson("1111111111", 12, true), peerJson("2222222222", 140, false)});
    buildWindows();
    refreshOnce();
    MembersWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The first view comes at once, before any cycle.
    ASSERT_TRUE(waitUntil([&] { return rows(window).size() == 4; }));
    EXPECT_EQ(child<QLabel>(*window, "membersExplained")->text(), "本机最近与之交换过数据包的成员");
    EXPECT_EQ(window->windowTitle(), "网络成员 - lab");
    EXPECT_EQ(statusLine(window), "");
    const auto cells = rows(window);
    EXPECT_EQ(cells[0], (QStringList{ownNode, "10.147.17.5", "本机", "", ""}));
    EXPECT_EQ(cells[1], (QStringList{"1111111111", "10.147.17.9", "DIRECT 203.0.113.7/9993",
                                     "12 毫秒", "刚刚"}));
    // This member has no entry among the peers, hence the unknown path. Rows go by numeric
    // address, .9, .12, .30; as text, .9 would come last.
    EXPECT_EQ(cells[2], (QStringList{"3333333333", "10.147.17.12", "未知", "-", "-"}));
    EXPECT_EQ(cells[3], (QStringList{"2222222222", "10.147.17.30", "RELAY", "140 毫秒", "-"}));
    // The window is as wide as its columns: nothing to scroll sideways.
    EXPECT_EQ(table(window)->horizontalScrollBar()->maximum(), 0);
    // It opens beside the main window, level with its top, on the screen; not in a corner.
    // It opens beside the main window where the screen has room: level with its top unless
    // that would reach below the screen (the test's screen is smaller than the window is wide).
    const QRect free = window->screen()->availableGeometry();
    // bottom() is the last row inside the rectangle, hence the + 1. With a free area of rows 0 to
    // 599 and a window 400 high, the top may be at 200 at most.
    EXPECT_EQ(window->geometry().y(),
              std::min(w_->geometry().y(), free.bottom() + 1 - window->height()));
    EXPECT_LE(window->geometry().bottom(), free.bottom());
    EXPECT_GE(window->geometry().left(), free.left());

    // The next cycles follow the service: a new latency, a member gone.
    writeFile(table_, neighbourLine("10.147.17.9", "1111111111"));
    // 61 seconds since the last packet are shown as one whole minute.
    setPeers({peerJson("1111111111", 15, true, 61000)});
    refreshOnce();
    const auto later = rows(window);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[1], (QStringList{"1111111111", "10.147.17.9", "DIRECT 203.0.113.7/9993",
                                     "15 毫秒", "1 分钟前"}));

    // Opening it again brings the same window up.
    window->close();
    EXPECT_FALSE(window->isVisible());
    // The same pointer comes back: closing hides the window and keeps the object.
    EXPECT_EQ(openFromMenu(), window);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MembersWindowTest, KeepsTheSelectedMemberAndThePlaceInTheListAcrossCycles) {
    std::string lines;
    // Nodes run from 0000000100 to 000000014f with addresses .1 to .80, so address order and node
    // order agree. Ten digits and the terminator fit the buffer.
    for (int i = 0; i < 80; ++i) {
        char node[16];
        std::snprintf(node, sizeof node, "%010x", 0x100 + i);
        lines += neighbourLine("10.147.18." + std::to_string(i + 1), node);
    }
    writeFile(table_, lines);
    setPeers({});
    buildWindows();
    refreshOnce();
    MembersWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return rows(window).size() == 81; }));
    QTableView* view = table(window);
    view->selectRow(40);
    const QString selected = view->model()->index(40, 0).data().toString();
    QScrollBar* scroll = view->verticalScrollBar();
    // Without rows beyond the visible part the value would stay 0, and the later comparisons of
    // the place would prove nothing.
    ASSERT_GT(scroll->maximum(), 0);
    scroll->setValue(scroll->maximum() / 2);
    const int place = scroll->value();

    // The same members: nothing moves.
    refreshOnce();
    ASSERT_EQ(view->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view->selectionModel()->selectedRows().front().row(), 40);
    EXPECT_EQ(scroll->value(), place);

    // A new member sorts in above: the selection follows its member, the view stays in place.
    writeFile(table_, neighbourLine("10.147.17.1", "00000000ff") + lines);
    refreshOnce();
    ASSERT_EQ(rows(window).size(), 82u);
    ASSERT_EQ(view->selectionModel()->selectedRows().size(), 1);
    const int row = view->selectionModel()->selectedRows().front().row();
    EXPECT_EQ(row, 41);
    EXPECT_EQ(view->model()->index(row, 0).data().toString(), selected);
    EXPECT_EQ(scroll->value(), place);
}

TEST_F(MembersWindowTest, AnEmptyListSaysWhy) {
    writeFile(table_, "");
    buildWindows();
    refreshOnce();
    MembersWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !statusLine(window).isEmpty(); }));
    EXPECT_EQ(statusLine(window),
              "还没有看到其他成员: 本机与某个成员交换过数据包后, 它才会出现在这里.");
    EXPECT_EQ(rows(window).size(), 1u);  // this computer alone

    // A missing table is told apart from an empty one. The check stops after "open " and leaves
    // the rest of the message free.
    fs::remove(table_);
    refreshOnce();
    EXPECT_TRUE(statusLine(window).startsWith("无法读取网卡的邻居表: open "))
        << statusLine(window).toStdString();

    // The table is still missing here, so this also shows that the unlisted network is reported
    // ahead of the unreadable table.
    service_.answer("GET", "/network", 200, "[]");
    refreshOnce();
    EXPECT_EQ(statusLine(window), "服务没有列出这个网络");
}

TEST_F(MembersWindowTest, TheRightButtonCopiesTheNodeAddressOrAnAddress) {
    // Two addresses of one node share a row, and the menu then offers each of them.
    writeFile(table_,
              neighbourLine("10.147.17.9", "1111111111") + neighbourLine("fd00::9", "1111111111"));
    buildWindows();
    refreshOnce();
    MembersWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return rows(window).size() == 2; }));
    QTableView* view = table(window);
    // Row 1 is the member, below this computer. visualRect gives viewport coordinates, which is
    // what this signal carries for a table.
    const QRect member = view->visualRect(view->model()->index(1, 1));
    emit view->customContextMenuRequested(member.center());
    auto* menu = window->findChild<QMenu*>("membersMenu");
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* action : menu->actions())
        items << action->text();
    EXPECT_EQ(items, (QStringList{"复制节点地址", "复制 10.147.17.9", "复制 fd00::9"}));
    // Action 0 is the node address and the addresses follow in row order. The second copy has a
    // different text, which shows that it replaced the first.
    menu->actions().at(2)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "fd00::9");
    menu->actions().at(0)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1111111111");
    menu->close();
}

TEST_F(MembersWindowTest, ACycleCollectsMembersOnlyWhileAWindowIsOpen) {
    writeFile(table_, neighbourLine("10.147.17.9", "1111111111"));
    buildWindows();
    // A null pointer means that members were not collected, which differs from a list without
    // members.
    EXPECT_EQ(collectOnce().members, nullptr);
    refreshOnce();
    MembersWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    const RefreshResult open = collectOnce();
    ASSERT_NE(open.members, nullptr);
    ASSERT_EQ(open.members->size(), 1u);
    // The collected record holds the neighbour alone; this computer's row is not counted in it.
    EXPECT_EQ(open.members->front().members.size(), 1u);
    window->close();
    EXPECT_EQ(collectOnce().members, nullptr);
}

TEST(MembersAge, SaysJustNowThenStepsOfTenSecondsAMinuteAnHour) {
    // Values sit on both sides of each step. Ages are rounded down within their unit: 59 gives 50
    // 秒前 and 3599 gives 59 分钟前. Hours are the largest unit, so a day reads as 24 小时前.
    const struct {
        int64_t seconds;
        const char* text;
    } cases[] = {{0, "刚刚"},      {9, "刚刚"},         {10, "10 秒前"},    {59, "50 秒前"},
                 {60, "1 分钟前"}, {3599, "59 分钟前"}, {3600, "1 小时前"}, {86400, "24 小时前"}};
    for (const auto& c : cases) {
        EXPECT_EQ(sinceText(shownAge(c.seconds)), c.text) << c.seconds;
        // Rounding first with shownAge must not change the text, so the rounded and the raw age
        // are both tried.
        EXPECT_EQ(sinceText(c.seconds), c.text) << c.seconds;
    }
    EXPECT_EQ(sinceText(std::nullopt), "-");
    // Ages that read the same are the same to the model: the row is not repainted.
    EXPECT_EQ(shownAge(21), shownAge(29));
    // 29 is shown as 20 and 30 as 30, so the text changes between them.
    EXPECT_NE(shownAge(29), shownAge(30));
}

}  // namespace
}  // namespace vorna::test
