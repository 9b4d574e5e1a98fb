/*
 * Runs the main window against a fake ZeroTier service and checks its layout, joining a network,
 * the two network lists, the status line and the line about a missing service. Saved networks are
 * written and loaded with ztLoadCfg() before buildWindows(), while the connected list follows the
 * service's answers at refreshOnce(). Requests, notices and log lines can arrive after the click
 * that caused them, so the tests wait for them before comparing. Besides the widgets, the results
 * show in the shared ztCtrlInfo, in the requests the fake service received and in the captured
 * log.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <ostream>

#include "app/windows/access_line.h"
#include "app/windows/notices.h"
#include "core/service/config_loading.h"
#include "core/service/context.h"
#include "shell_fixture.h"

namespace vorna::test {
namespace {

struct Notice {
    QString text;
    QColor colour;
};

// Keeps the text colour beside the text, because the colour is what tells an error notice from an
// ordinary one. Hidden notices and those without a label are left out.
std::vector<Notice> visibleNotices(QWidget* window) {
    std::vector<Notice> notices;
    for (QWidget* notice : window->findChildren<QWidget*>(kNoticeObjectName)) {
        if (notice->isHidden())
            continue;
        if (auto* label = notice->findChild<QLabel*>()) {
            notices.push_back({label->text(), label->palette().color(QPalette::WindowText)});
        }
    }
    return notices;
}

class MainWindowTest : public ShellTest {
  protected:
    // Needs buildWindows() first, as it works on w_. setText() puts the text in whole, without key
    // events, so a line break or Han characters can be tried as easily as digits; the click then
    // submits it.
    void join(const std::string& text) {
        child<QLineEdit>(*w_, "Text_joinNetworkID")->setText(QString::fromStdString(text));
        QTest::mouseClick(child<QPushButton>(*w_, "btn_joinNetwork"), Qt::LeftButton);
    }
};

TEST_F(MainWindowTest, HasItsTitleFixedSizeAndContentInOrder) {
    buildWindows();
    EXPECT_EQ(w_->windowTitle(), "VORNA v0.2.2");
    EXPECT_EQ(w_->size(), QSize(280, 320));
    EXPECT_EQ(w_->minimumSize(), QSize(280, 320));
    EXPECT_EQ(w_->maximumSize(), QSize(280, 320));
    auto* joinId = child<QLineEdit>(*w_, "Text_joinNetworkID");
    auto* joinButton = child<QPushButton>(*w_, "btn_joinNetwork");
    auto* serviceButton = child<QPushButton>(*w_, "oneServer_btn_status");
    auto* statusLine = child<StatusLine>(*w_, "label_log");
    auto* content = child<QWidget>(*w_, "fullContainer");
    auto* accessLine = child<AccessLine>(*w_, "accessLine");
    EXPECT_EQ(joinId->placeholderText(), "网络ID");
    EXPECT_TRUE(joinId->text().isEmpty());
    EXPECT_EQ(joinButton->text(), "加入网络");
    EXPECT_EQ(serviceButton->text(), " Server[未知] ");
    EXPECT_EQ(statusLine->text(), "log:");
    EXPECT_EQ(statusLine->textFormat(), Qt::PlainText);
    EXPECT_EQ(child<QScrollArea>(*w_, "fullScroll")->widget(), content);

    auto* column = content->layout();
    // Ends the test on a wrong count, since itemAt() gives a null pointer past the end and the
    // lines below use its result directly. Position 7 is a stretch between the lists and the
    // service rows.
    ASSERT_EQ(column->count(), 10);
    EXPECT_EQ(column->itemAt(0)->widget(), joinId);
    EXPECT_EQ(column->itemAt(1)->widget(), joinButton);
    EXPECT_EQ(column->itemAt(3)->widget(), connectedList());
    EXPECT_EQ(column->itemAt(5)->widget(), savedList());
    EXPECT_NE(column->itemAt(7)->spacerItem(), nullptr);
    // The access line (hidden while the service lets the program in) above the service button.
    EXPECT_EQ(column->itemAt(8)->widget(), accessLine);
    EXPECT_FALSE(accessLine->isVisible());
    EXPECT_EQ(column->itemAt(9)->widget(), serviceButton);
    // The status line sits below the scrolling content, in the window itself.
    EXPECT_EQ(statusLine->window(), w_.get());
    EXPECT_FALSE(content->isAncestorOf(statusLine));
}

TEST_F(MainWindowTest, JoinAcceptedShowsTheNoticeSetsCurNwidAndSendsTheRequest) {
    buildWindows();
    join("0123456789abcdef");
    ASSERT_TRUE(service_.waitForRequests(1));
    const auto request = service_.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/network/0123456789abcdef");
    EXPECT_EQ(request.body, "{}");
    ASSERT_TRUE(waitUntil([&] {
        return child<StatusLine>(*w_, "label_log")->text() == QString("log:0123456789abcdef");
    })) << ::testing::PrintToString(child<StatusLine>(*w_, "label_log")->text());
    ASSERT_TRUE(waitUntil([&] { return !visibleNotices(w_.get()).empty(); }));
    const Notice notice = visibleNotices(w_.get()).at(0);
    EXPECT_EQ(notice.text, "已提交网络:0123456789abcdef");
    EXPECT_NE(notice.colour, noticeErrorColour());
    EXPECT_EQ(ztCtrlInfo.curNwid(), "0123456789abcdef");
    // The entry keeps its text.
    EXPECT_EQ(child<QLineEdit>(*w_, "Text_joinNetworkID")->text(), "0123456789abcdef");
    // The logged word is the outcome of the search for a character that is not a hex digit, not of
    // the join: "false" means that none was found and the id is good. A "true" would mean a bad
    // character.
    ASSERT_TRUE(waitUntil([&] { return log_.contains("false"); }));
    EXPECT_FALSE(log_.contains("\ttrue\n"));
}

TEST_F(MainWindowTest, JoinAcceptsUpperCaseDigitsAsTyped) {
    buildWindows();
    join("ABCDEF0123456789");
    ASSERT_TRUE(service_.waitForRequests(1));
    EXPECT_EQ(service_.requests().at(0).path, "/network/ABCDEF0123456789");
}

TEST_F(MainWindowTest, AFailedJoinIsLoggedOnly) {
    buildWindows();
    // Stopped after the windows are built, so the id passes its check and only the request fails.
    // The notice still appears, since it says that the id was submitted, not that the service took
    // it.
    service_.stop();
    join("0123456789abcdef");
    ASSERT_TRUE(waitUntil([&] { return !visibleNotices(w_.get()).empty(); }));
    EXPECT_EQ(visibleNotices(w_.get()).at(0).text, "已提交网络:0123456789abcdef");
    // "false" from the check of the id, then the request's error on its own.
    ASSERT_TRUE(waitUntil([&] { return log_.levelsAndMessages().size() >= 2; }));
    const auto lines = log_.levelsAndMessages();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ERROR\tfalse");
    EXPECT_EQ(lines[1].rfind("ERROR\tPOST ", 0), 0u) << lines[1];
    // The error line names the request but must not carry the service's access token into the log.
    EXPECT_EQ(lines[1].find(FakeService::defaultToken), std::string::npos);
    EXPECT_EQ(ztCtrlInfo.curNwid(), "0123456789abcdef");
}

struct RefusedCase {
    const char* name;
    std::string text;
    const char* logged;  // outcome of the search for a character that is not a hex digit

    // GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so a
    // failure shows the case's name instead of the raw bytes of the struct.
    friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
};

class JoinRefused : public MainWindowTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(JoinRefused, ShowsTheErrorNoticeAndSendsNothing) {
    buildWindows();
    join(GetParam().text);
    ASSERT_TRUE(waitUntil([&] { return !visibleNotices(w_.get()).empty(); }));
    const Notice notice = visibleNotices(w_.get()).at(0);
    EXPECT_EQ(notice.text, "错误:确认网络id格式!!!");
    EXPECT_EQ(notice.colour, noticeErrorColour());
    // Comparing the whole list also proves that nothing else was logged: the check of the id
    // leaves its one line, and no request error follows.
    EXPECT_EQ(log_.levelsAndMessages(),
              std::vector<std::string>{std::string("ERROR\t") + GetParam().logged});
    EXPECT_EQ(service_.requestCount(), 0u);
    EXPECT_EQ(child<StatusLine>(*w_, "label_log")->text(), "log:");
    EXPECT_EQ(child<StatusLine>(*w_, "label_log")->textFormat(), Qt::PlainText);
    EXPECT_EQ(ztCtrlInfo.curNwid(), "");
}

// An id needs 16 characters and hex digits only, and the two rules fail differently. Empty, 15 and
// 17 digits contain no bad character, so the search logs "false" and the length alone refuses
// them. "0123456789 bcdef" has the right length, 10 + 1 + 5, but the blank makes the search log
// "true". The generated names must be unique and use letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoinRefused,
    ::testing::Values(RefusedCase{"Empty", "", "false"},
                      RefusedCase{"FifteenDigits", "0123456789abcde", "false"},
                      RefusedCase{"SeventeenDigits", "0123456789abcdef0", "false"},
                      RefusedCase{"LastIsG", "0123456789abcdeg", "true"},
                      RefusedCase{"Blank", "0123456789 bcdef", "true"},
                      RefusedCase{"LineBreak", "0123456789\nbcdef", "true"},
                      RefusedCase{"HanCharacters", "网络网络网络0123", "true"}),
    [](const auto& info) { return info.param.name; });

TEST_F(MainWindowTest, SavedListComesFromTheSavedNetworksFile) {
    writeSavedNetworks({{"8056c2e21c000001", "home"},
                        {"8056c2e21c000002", ""},
                        {"8056c2e21c000003", "办公室网络一"}});
    (void)ztLoadCfg();
    ASSERT_EQ(ztSaves.size(), 3u);
    buildWindows();
    std::vector<std::string> expected;
    std::vector<std::string> logged;
    for (const SZtSave& save : ztSaves) {
        // Names are padded on the left to 12: "home" gets 8 blanks, an empty name becomes 12
        // blanks. The third name stays as it is, though it has only 6 characters, because its
        // UTF-8 form is 18 bytes long and the width is counted in bytes.
        const std::string name = save.Name == "home" ? "        home"
                                 : save.Name.empty() ? "            "
                                                     : save.Name;
        expected.push_back(save.Id + " - " + name);
        logged.push_back("INFO\tsaveId->nName[" + name + "]");
    }
    EXPECT_EQ(buttonTexts(savedList()), expected);
    // Each line is looked up on its own, so other log lines may stand between or around them
    // without failing the test.
    for (const std::string& line : logged) {
        const auto lines = log_.levelsAndMessages();
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
    for (CustomButton* b : listButtons(savedList()))
        EXPECT_FALSE(b->Net);
    // The test never refreshes from the service, so saved networks must not show up as connected
    // ones.
    EXPECT_TRUE(buttonTexts(connectedList()).empty());
}

TEST_F(MainWindowTest, ALongNetworkNameShortensItsButtonInsteadOfWideningTheContent) {
    const std::string longName = "a-very-long-network-name-from-the-controller";
    service_.answer("GET", "/network", 200,
                    networkListJson({networkJson("8056c2e21c000001", longName),
                                     networkJson("8056c2e21c000002", "lab")}));
    buildWindows();
    refreshOnce();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w_.get()));
    // Lay the new buttons out (nested layouts post their requests one after another).
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_TRUE(button(connectedList(), 0)->isVisible());
    // The content may be as wide as the viewport but no wider, or the long name would make the
    // whole window scroll sideways.
    EXPECT_LE(child<QWidget>(*w_, "fullContainer")->width(),
              child<QScrollArea>(*w_, "fullScroll")->viewport()->width());

    CustomButton* wide = button(connectedList(), 0);
    ASSERT_NE(wide, nullptr);
    // The button keeps two texts: textUtf8() is the full one, text() the one drawn, cut to the
    // button's width and ended with an ellipsis. The tool tip gives back the name that the cut
    // removed.
    EXPECT_EQ(wide->textUtf8(), "8056c2e21c000001 \xE2\x88\x9A " + longName);
    EXPECT_TRUE(wide->text().startsWith("8056c2e21c000001 \u221A a-very"));
    EXPECT_TRUE(wide->text().endsWith(QChar(0x2026)));  // "…"
    EXPECT_LE(wide->fontMetrics().horizontalAdvance(wide->text()), wide->width());
    EXPECT_TRUE(wide->toolTip().contains(QString::fromStdString(longName)));

    CustomButton* narrow = button(connectedList(), 1);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->text().toStdString(), narrow->textUtf8());
    // Its whole text fits: the tool tip holds the network's address alone.
    EXPECT_FALSE(narrow->toolTip().contains("lab"));
    EXPECT_TRUE(narrow->toolTip().contains("10.147.17.5/24"));
    // The service button stays whole in sight.
    EXPECT_LE(child<QPushButton>(*w_, "oneServer_btn_status")->geometry().right(),
              child<QScrollArea>(*w_, "fullScroll")->viewport()->width());
}

TEST_F(MainWindowTest, NoSavedNetworksFileGivesAnEmptySavedList) {
    (void)ztLoadCfg();
    buildWindows();
    EXPECT_TRUE(buttonTexts(savedList()).empty());
}

// Counts the layout requests that reach a widget.
class LayoutRequests : public QObject {
  public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        // Passes the event on. Returning true would swallow the layout request and so change the
        // very behaviour that is being counted.
        return false;
    }
};

TEST_F(MainWindowTest, ANewStatusTextRepaintsTheLineWithoutLayingOutTheWindow) {
    buildWindows();
    w_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w_.get()));
    // Showing the window may leave layout requests in the queue. They are delivered here, before
    // the filter goes in, so that they are not counted against the status texts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    StatusLine* statusLine = child<StatusLine>(*w_, "label_log");
    const QRect line = statusLine->geometry();
    EXPECT_EQ(line.width(), w_->width());

    LayoutRequests requests;
    w_->installEventFilter(&requests);
    for (const char* stamp : {"2026-12-16 14:00:00", "2026-12-16 14:00:01", "log:8056c2e21c000001"})
        statusLine->setText(stamp);
    // Layout requests are posted, not sent at once, so they must be delivered before the count is
    // read. Without this line the count could be 0 even if each text had asked for a layout.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(statusLine->geometry(), line);
    EXPECT_EQ(statusLine->text(), "log:8056c2e21c000001");
}

}  // namespace
}  // namespace vorna::test

namespace vorna::test {
namespace {

// Every pixel of a widget as it is drawn now.
QImage pixelsOf(QWidget* widget) {
    return widget->grab().toImage();
}

TEST_F(MainWindowTest, TheStatusLineIsSelectableWhileTheMouseIsOverItAndLooksTheSameEitherWay) {
    buildWindows();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w_.get()));
    StatusLine* line = child<StatusLine>(*w_, "label_log");
    w_->setStatusText("2026-12-16 14:00:00");
    EXPECT_FALSE(line->selectable());
    const QImage plain = pixelsOf(line);

    QTest::mouseMove(line);
    ASSERT_TRUE(waitUntil([&] { return line->selectable(); }));
    // Turning selectable must not shift or recolour the text, so the two pictures are compared
    // pixel by pixel with the same text in place.
    EXPECT_EQ(pixelsOf(line), plain);
    // The text can be selected with the mouse, as a label of selectable text.
    const int middle = line->height() / 2;
    // A drag by hand: press at the left edge of the text area, move to the middle of the line,
    // release there. What lies between becomes the selection.
    QTest::mousePress(line, Qt::LeftButton, {}, QPoint(line->contentsRect().left(), middle));
    QTest::mouseMove(line, QPoint(line->width() / 2, middle));
    QTest::mouseRelease(line, Qt::LeftButton, {}, QPoint(line->width() / 2, middle));
    EXPECT_TRUE(line->hasSelectedText());

    // A new text while the mouse is still there: still selectable.
    w_->setStatusText("2026-12-16 14:00:01");
    EXPECT_TRUE(line->selectable());
    EXPECT_EQ(line->text(), "2026-12-16 14:00:01");

    // The mouse gone, the next text makes it a plain line again, drawn as before.
    QTest::mouseMove(child<QPushButton>(*w_, "btn_joinNetwork"));
    ASSERT_TRUE(waitUntil([&] { return !line->underMouse(); }));
    // Leaving with the mouse is not enough by itself; the change back is checked after the next
    // text is set. It is the same text as at the start, so the picture can be compared with the
    // first one.
    w_->setStatusText("2026-12-16 14:00:00");
    EXPECT_FALSE(line->selectable());
    EXPECT_EQ(line->text(), "2026-12-16 14:00:00");
    EXPECT_EQ(pixelsOf(line), plain);
}

// The line above the service button says what keeps the program from the service, with the one
// next step, and stays while that lasts: no ZeroTier One at all, one that is stopped, one that
// was not installed as a systemd unit and is not running. Never the token's copy command for a
// service that is not there.
TEST_F(MainWindowTest, TheLineAboveTheServiceButtonSaysWhatIsMissingAndWhatToDo) {
    buildWindows();
    refreshOnce();
    auto* line = w_->findChild<QWidget*>("accessLine");
    auto* text = w_->findChild<QLabel*>("accessLine_label");
    auto* access = w_->findChild<QPushButton*>("accessLine_btn");
    ASSERT_TRUE(line && text && access);
    EXPECT_FALSE(line->isVisible());

    service_.stop();
    const std::filesystem::path home = temp_.path() / "service";
    // The unit's state decides first: "inactive" means a stopped service that the button can
    // start, with or without a home folder. Only when the unit is "missing" does the folder
    // matter: without it ZeroTier One counts as not installed, with it as installed by other
    // means, which the user has to start the same way.
    const struct {
        const char* name;
        const char* unit;  // what systemctl says
        bool home;         // whether the service's home folder exists
        const char* said;
    } cases[] = {
        {"not installed", "missing", false,
         "未安装 ZeroTier One\n请先从 zerotier.com/download 安装"},
        {"installed, stopped", "inactive", true, "ZeroTier One 服务未运行\n点击下方按钮启动服务"},
        {"installed by hand, not running", "missing", true,
         "ZeroTier One 服务未运行\n它不是系统服务: 请按安装方式启动它"},
        {"unit but no home yet, stopped", "inactive", false,
         "ZeroTier One 服务未运行\n点击下方按钮启动服务"},
    };
    for (const auto& c : cases) {
        serviceManager_.setState(c.unit);
        // Each case starts without the folder, whatever the one before left behind; removing a
        // folder that is not there is no error. The refresh below then picks up both changes.
        std::filesystem::remove_all(home);
        if (c.home)
            std::filesystem::create_directories(home);
        refreshOnce();
        EXPECT_TRUE(line->isVisible()) << c.name;
        EXPECT_EQ(text->text().toStdString(), c.said) << c.name;
        EXPECT_FALSE(access->isVisible()) << c.name;
        // It stays, cycle after cycle.
        refreshOnce();
        EXPECT_TRUE(line->isVisible()) << c.name;
    }
}

}  // namespace
}  // namespace vorna::test
