#include "app/connected_list.h"

#include <gtest/gtest.h>

#include <QLayout>
#include <memory>

#include "app/custom_button.h"

namespace vorna {
namespace {

SZtNetwok net(const std::string& id, const std::string& name, const std::string& status = "OK") {
    SZtNetwok n;
    n.Id = id;
    n.Nwid = id;
    n.Name = name;
    n.Status = status;
    return n;
}

class ConnectedListSync : public ::testing::Test {
  protected:
    void sync(const std::vector<SZtNetwok>& networks) {
        syncConnectedList(box.get(), networks, [this](CustomButton* b) {
            ++wired;
            b->setTapAction([this, b] { tappedRecords.push_back(b->Net->Status); });
        });
    }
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
    sync({net("a000000000000002", "two"), net("a000000000000003", "three"),
          net("a000000000000001", "one")});
    EXPECT_EQ(ids(), (std::vector<std::string>{"a000000000000002", "a000000000000003",
                                               "a000000000000001"}));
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
    sync({net("a000000000000001", "x"), net("a000000000000001", "x")});
    const auto buttons = listButtons(box.get());
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_NE(buttons[0], buttons[1]);
    sync({net("a000000000000001", "x")});
    EXPECT_EQ(listButtons(box.get()).size(), 1u);
}

}  // namespace
}  // namespace vorna
