#include "app/windows/connected_list.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <memory>

#include "app/windows/custom_button.h"
#include "app/windows/notices.h"

namespace vorna {
namespace {

// Status is not part of a button's text, so two records that differ only there describe the same
// button.
SZtNetwok net(const std::string& id, const std::string& name, const std::string& status = "OK") {
    SZtNetwok n;
    n.Id = id;
    n.Nwid = id;
    n.Name = name;
    n.Status = status;
    return n;
}

// googletest builds a new fixture for each test, so the box starts empty and the counters at zero.
class ConnectedListSync : public ::testing::Test {
  protected:
    // The callback runs for a newly made button, not for a kept one, which makes wired the number
    // of buttons created. The tap action holds the button and reads Net only when tapped, so it
    // sees the record of the latest sync.
    void sync(const std::vector<SZtNetwok>& networks) {
        syncConnectedList(box.get(), networks, [this](CustomButton* b) {
            ++wired;
            b->setTapAction([this, b] { tappedRecords.push_back(b->Net->Status); });
        });
    }
    // A button without a record shows up as "-", so it fails the comparison instead of
    // dereferencing an empty optional.
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (CustomButton* b : listButtons(box.get()))
            out.push_back(b->Net ? b->Net->Id : "-");
        return out;
    }

    std::unique_ptr<QWidget> box{makeButtonList()};
    int wired = 0;
    std::vector<std::string> tappedRecords;
};

TEST_F(ConnectedListSync, HoldsExactlyTheNetworksInTheServicesOrder) {
    sync({net("a000000000000001", "one"), net("a000000000000002", "two")});
    EXPECT_EQ(ids(), (std::vector<std::string>{"a000000000000001", "a000000000000002"}));
    // One step reorders and inserts: from 1, 2 to 2, 3, 1, so appending new networks at the end
    // would not be enough.
    sync({net("a000000000000002", "two"), net("a000000000000003", "three"),
          net("a000000000000001", "one")});
    EXPECT_EQ(ids(), (std::vector<std::string>{"a000000000000002", "a000000000000003",
                                               "a000000000000001"}));
    // The layout's own count would also reveal an item left behind by a removed button, which
    // listButtons cannot show.
    EXPECT_EQ(box->layout()->count(), 3);
    sync({});
    EXPECT_TRUE(ids().empty());
    EXPECT_EQ(box->layout()->count(), 0);
}

TEST_F(ConnectedListSync, KeepsAButtonWhoseTextIsUnchangedAndGivesItTheNewRecord) {
    sync({net("a000000000000001", "one", "REQUESTING_CONFIGURATION")});
    CustomButton* first = listButtons(box.get()).at(0);
    first->setFocus();
    sync({net("a000000000000001", "one", "OK")});
    ASSERT_EQ(listButtons(box.get()).size(), 1u);
    EXPECT_EQ(listButtons(box.get()).at(0), first);
    EXPECT_EQ(first->Net->Status, "OK");
    // Still one: a kept button is not wired a second time.
    EXPECT_EQ(wired, 1);
    // Its tap action reads the record it carries now.
    first->click();
    EXPECT_EQ(tappedRecords, std::vector<std::string>{"OK"});

    // A renamed network gets a new button: the text is what the user sees.
    sync({net("a000000000000001", "renamed")});
    ASSERT_EQ(listButtons(box.get()).size(), 1u);
    EXPECT_NE(listButtons(box.get()).at(0), first);
    EXPECT_EQ(wired, 2);
}

TEST_F(ConnectedListSync, TwoNetworksOfTheSameTextGetOneButtonEach) {
    // Equal records give equal texts. Matching by text must use up a button once it is taken, or
    // both records would claim the same one.
    sync({net("a000000000000001", "x"), net("a000000000000001", "x")});
    const auto buttons = listButtons(box.get());
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_NE(buttons[0], buttons[1]);
    sync({net("a000000000000001", "x")});
    EXPECT_EQ(listButtons(box.get()).size(), 1u);
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

TEST_F(ConnectedListSync, ShowsTheAddressesAndCopiesTheIdOrAnAddressFromTheRightButtonsMenu) {
    SZtNetwok network = net("a000000000000001", "one");
    network.AssignedAddresses = {"10.1.2.3/24", "fd00::1/88"};
    sync({network});
    CustomButton* button = listButtons(box.get()).at(0);
    EXPECT_TRUE(button->toolTip().contains("10.1.2.3/24"));
    EXPECT_TRUE(button->toolTip().contains("fd00::1/88"));

    // New addresses reach the kept button's tool tip and its menu.
    network.AssignedAddresses = {"10.1.2.4/24"};
    sync({network});
    ASSERT_EQ(listButtons(box.get()).at(0), button);
    EXPECT_FALSE(button->toolTip().contains("10.1.2.3/24"));
    EXPECT_TRUE(button->toolTip().contains("10.1.2.4/24"));

    // Emitting the signal stands in for the right click; the menu is then found as a child of the
    // button.
    emit button->customContextMenuRequested(QPoint(2, 2));
    auto* menu = button->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* action : menu->actions())
        items << action->text();
    // The id comes first, then the current address. Entries for the two earlier addresses would
    // make the list longer.
    EXPECT_EQ(items, (QStringList{"复制网络ID", "复制 10.1.2.4/24"}));

    menu->actions().at(1)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "10.1.2.4/24");
    menu->actions().at(0)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "a000000000000001");
    // A notice on the window says so; the tap action was not run.
    QStringList notices;
    for (QWidget* notice : box->findChildren<QWidget*>(kNoticeObjectName))
        notices << notice->findChild<QLabel*>()->text();
    EXPECT_TRUE(notices.contains("已复制: a000000000000001")) << notices.join("|").toStdString();
    // Copying from the menu must not count as a tap on the button.
    EXPECT_TRUE(tappedRecords.empty());
    menu->close();
}

}  // namespace
}  // namespace vorna
