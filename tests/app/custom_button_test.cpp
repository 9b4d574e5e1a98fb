#include "app/windows/custom_button.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <memory>
#include <ostream>

#include "app/windows/connected_list.h"

namespace vorna {
namespace {

// Reads the stored bytes rather than text(), whose ampersands are doubled for display.
std::vector<std::string> texts(QWidget* box) {
    std::vector<std::string> out;
    for (CustomButton* b : listButtons(box))
        out.push_back(b->textUtf8());
    return out;
}

// One removal: the texts in the list before, the text searched for, and the texts expected to
// remain, in order.
struct RemoveCase {
    const char* name;
    std::vector<std::string> before;
    std::string text;
    std::vector<std::string> after;

    // googletest prints the case by its name instead of dumping the bytes of the struct.
    friend void PrintTo(const RemoveCase& c, std::ostream* out) { *out << c.name; }
};

class RemoveButtonByNameContains : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveButtonByNameContains, RemovesOnlyTheFirstMatchingButton) {
    const RemoveCase& c = GetParam();
    std::unique_ptr<QWidget> box(makeButtonList());
    // A widget that is not a list button is skipped, whatever its text.
    box->layout()->addWidget(new QLabel("8056c2e21c000001 - home"));
    for (const std::string& text : c.before)
        appendButton(box.get(), ButtonNet(text, nullptr, {}));
    removeButtonByNameContains(box.get(), c.text);
    EXPECT_EQ(texts(box.get()), c.after);
    // The one extra item is the label, which must still be in the layout.
    EXPECT_EQ(box->layout()->count(), static_cast<int>(c.after.size()) + 1);
}

// In the first case the id occurs in the second and third texts; only the second goes, so the
// later button with the same id stays. "bet" matches inside "x2 - beta", while "abc" does not
// match "ABC - n".
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveButtonByNameContains,
    ::testing::Values(
        RemoveCase{"IdOfTwoButtons",
                   {"aaaa - one", "8056c2e21c000001 - home", "8056c2e21c000001 -     lab"},
                   "8056c2e21c000001",
                   {"aaaa - one", "8056c2e21c000001 -     lab"}},
        RemoveCase{"MatchInsideTheText", {"x1 - alpha", "x2 - beta"}, "bet", {"x1 - alpha"}},
        RemoveCase{"CaseSensitive", {"ABC - n"}, "abc", {"ABC - n"}},
        RemoveCase{"NoMatch", {"a - 1", "b - 2"}, "zz", {"a - 1", "b - 2"}},
        RemoveCase{"EmptyTextTakesTheFirst", {"a - 1", "b - 2"}, "", {"b - 2"}},
        RemoveCase{"EmptyList", {}, "a", {}}),
    [](const auto& info) { return info.param.name; });

TEST(ButtonNet, CarriesItsTextTapAndOwnCopyOfTheRecord) {
    SZtNetwok network;
    network.Id = "8056c2e21c000001";
    network.Name = "home";
    int taps = 0;
    std::unique_ptr<CustomButton> button(ButtonNet(
        "t", [&] { ++taps; }, network));
    // Changing the source afterwards must not reach the button, which holds a copy.
    network.Name = "changed later";
    ASSERT_TRUE(button->Net.has_value());
    EXPECT_EQ(button->Net->Name, "home");
    EXPECT_EQ(button->textUtf8(), "t");
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    // A new tap action replaces the old one; none leaves the button inert.
    int others = 0;
    button->setTapAction([&] { ++others; });
    QTest::mouseClick(button.get(), Qt::LeftButton);
    button->setTapAction(nullptr);
    QTest::mouseClick(button.get(), Qt::LeftButton);
    // Three clicks in all: the first raised taps, the second others, and the third, with no action
    // set, neither.
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(others, 1);

    // Net is empty for a button made without a record, so code must test it before reading.
    std::unique_ptr<CustomButton> saved(ButtonNet("s", nullptr, std::nullopt));
    EXPECT_FALSE(saved->Net.has_value());
}

TEST(ButtonNet, ShowsAServiceNameAsItIsAndKeepsItsBytes) {
    // "&" would otherwise vanish from the face and bind Alt+D to the button; a byte that is not
    // UTF-8 must still be found by the id search and the saved view's split.
    const std::string text = "8056c2e21c000001 \xE2\x88\x9A R&D \xFF lab";
    std::unique_ptr<QWidget> box(makeButtonList());
    CustomButton* button = ButtonNet(text, nullptr, std::nullopt);
    appendButton(box.get(), button);
    EXPECT_EQ(button->textUtf8(), text);
    EXPECT_TRUE(button->shortcut().isEmpty());
    // Qt draws "&&" as one ampersand, hence the doubled one on the face. The lone FF byte becomes
    // a replacement character there, so only textUtf8 can give the original back.
    EXPECT_EQ(button->text(),
              QString::fromStdString("8056c2e21c000001 \xE2\x88\x9A R&&D \xFF lab"));
    // The search holds a single ampersand and the raw byte, so it could match the stored text but
    // not the face.
    removeButtonByNameContains(box.get(), "R&D \xFF");
    EXPECT_TRUE(texts(box.get()).empty());
}

// The width is counted in screen columns, not bytes or characters. "lab" takes three, so nine
// spaces of padding follow the separating one.
TEST(ButtonTexts, PadNamesToTwelveColumns) {
    SZtNetwok lab;
    lab.Id = "8056c2e21c000001";
    lab.Name = "lab";
    EXPECT_EQ(connectedButtonText(lab), "8056c2e21c000001 \xE2\x88\x9A          lab");
    SZtNetwok han;
    han.Id = "8056c2e21c000002";
    han.Name = "办公室网络一";  // six Han characters: twelve columns, no padding
    EXPECT_EQ(connectedButtonText(han), "8056c2e21c000002 \xE2\x88\x9A 办公室网络一");
    EXPECT_EQ(savedButtonText("8056c2e21c000001", ""), "8056c2e21c000001 - ");
}

}  // namespace
}  // namespace vorna
