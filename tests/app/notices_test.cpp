#include "app/windows/notices.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <memory>
#include <thread>

#include "app/wait_until.h"

namespace vorna {
namespace {

class NoticesTest : public testing::Test {
  protected:
    // A failed assertion in here makes gtest skip the test body. The window has to be shown first
    // because a child widget counts as visible only while its window is.
    void SetUp() override {
        window_ = std::make_unique<QWidget>();
        window_->resize(720, 640);
        // A control under both notice corners: clicks meant to close a notice must not reach it.
        button_ = new QPushButton("under", window_.get());
        button_->setGeometry(0, 0, 720, 640);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    // The search by object name also finds hidden notices that still await deletion, so an empty
    // list means the frames are really gone.
    QList<QFrame*> notices() const { return window_->findChildren<QFrame*>(kNoticeObjectName); }
    QList<QFrame*> visibleNotices() const {
        QList<QFrame*> visible;
        for (QFrame* notice : notices()) {
            if (notice->isVisible())
                visible.push_back(notice);
        }
        return visible;
    }
    // Gives null when the frame has no label; the corner test checks for that before the other
    // checks lean on it.
    static QLabel* labelOf(QFrame* notice) { return notice->findChild<QLabel*>(); }

    std::unique_ptr<QWidget> window_;
    // Owned by window_ through the Qt parent link and deleted with it, so it needs no cleanup
    // here.
    QPushButton* button_ = nullptr;
};

struct CornerCase {
    const char* name;
    bool info;
    // The expected top left of the notice, in the window's own coordinates.
    QPoint corner;
};

TEST_F(NoticesTest, ShowsBoldTextAtItsCornerInTheImportanceColour) {
    const CornerCase cases[] = {{"showPupWin", false, {45, 0}},
                                {"showPupWinIfo", true, {360, 320}}};
    for (const CornerCase& c : cases) {
        for (Importance importance : {Importance::Standard, Importance::Error}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(importance == Importance::Error ? "error" : "standard");
            // The tag and the line break are deliberate: the label must show the tag as typed, not
            // as bold markup, and must give the text two lines.
            const QString text = "已提交网络:\n<b>8056c2e21c000001</b>";
            if (c.info) {
                // Thirty seconds keeps this notice from running out while the checks below are
                // made.
                showPupWinIfo(window_.get(), text, importance, 30);
            } else {
                showPupWin(window_.get(), text, importance);
            }
            const auto shown = visibleNotices();
            // Exactly one also proves that the notice of the previous round is gone.
            ASSERT_EQ(shown.size(), 1);
            QFrame* notice = shown.front();
            EXPECT_EQ(notice->pos(), c.corner);
            // A child widget and not a window of its own, so the position above is relative to
            // window_.
            EXPECT_FALSE(notice->isWindow());
            QLabel* label = labelOf(notice);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), text);
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_TRUE(label->font().bold());
            EXPECT_FALSE(label->wordWrap());
            EXPECT_TRUE(label->alignment() & Qt::AlignLeading);
            const QColor expected = importance == Importance::Error
                                        ? noticeErrorColour()
                                        : window_->palette().color(QPalette::WindowText);
            EXPECT_EQ(label->palette().color(QPalette::WindowText), expected);
            // The whole text fits: two lines, nothing cut.
            EXPECT_GE(notice->height(), 2 * label->fontMetrics().height());
            // Without word wrap a label narrower than its size hint would cut the longest line.
            EXPECT_GE(label->width(), label->sizeHint().width());
            // Close it the user's way before the next case.
            QTest::mouseClick(button_, Qt::LeftButton);
            // The frame is deleted after the click has returned, so this has to turn the event
            // loop until then.
            ASSERT_TRUE(test::waitUntil([&] { return notices().isEmpty(); }));
        }
    }
    // If both colours were equal, the colour check in the loop could not tell an error from a
    // standard notice.
    EXPECT_NE(noticeErrorColour(), window_->palette().color(QPalette::WindowText));
}

TEST_F(NoticesTest, HidesItselfAfterItsTime) {
    QElapsedTimer clock;
    clock.start();
    showPupWin(window_.get(), "gone in a second", Importance::Standard);
    ASSERT_EQ(visibleNotices().size(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return notices().isEmpty(); }));
    // The bound is 5 percent under the nominal second, as 1900 is for two seconds further down,
    // because Qt's coarse timers may fire that much early. The upper limit is only the patience of
    // waitUntil.
    EXPECT_GE(clock.elapsed(), 950);

    clock.restart();
    showPupWinIfo(window_.get(), "gone in two seconds", Importance::Standard, 2);
    ASSERT_EQ(visibleNotices().size(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return notices().isEmpty(); }));
    EXPECT_GE(clock.elapsed(), 1900);
}

TEST_F(NoticesTest, SeveralAtOnceAreIndependent) {
    showPupWinIfo(window_.get(), "long", Importance::Standard, 30);
    showPupWin(window_.get(), "short", Importance::Error);
    showPupWin(window_.get(), "short too", Importance::Standard);
    ASSERT_EQ(visibleNotices().size(), 3);
    // The two short ones lie over each other and leave at their own time; the long one stays.
    ASSERT_TRUE(test::waitUntil([&] { return notices().size() == 1; }));
    ASSERT_EQ(visibleNotices().size(), 1);
    EXPECT_EQ(labelOf(visibleNotices().front())->text(), "long");
}

TEST_F(NoticesTest, AClickAnywhereClosesThemAndIsNotPassedOn) {
    QSignalSpy clicked(button_, &QPushButton::clicked);
    // A push button answers the left button only, so the right pass shows that the notices close,
    // while the left pass is the one that shows the click is withheld.
    for (Qt::MouseButton mouseButton : {Qt::LeftButton, Qt::RightButton}) {
        SCOPED_TRACE(mouseButton == Qt::LeftButton ? "left" : "right");
        showPupWinIfo(window_.get(), "one", Importance::Standard, 30);
        showPupWin(window_.get(), "two", Importance::Standard);
        ASSERT_EQ(visibleNotices().size(), 2);
        QTest::mouseClick(button_, mouseButton, {}, QPoint(600, 100));
        // Checked without waiting: hiding happens during the click itself, only the deletion comes
        // later.
        EXPECT_TRUE(visibleNotices().isEmpty());
        ASSERT_TRUE(test::waitUntil([&] { return notices().isEmpty(); }));
    }
    EXPECT_EQ(clicked.count(), 0);
    // With no notice left the same click reaches the button again.
    QTest::mouseClick(button_, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(NoticesTest, AClickOnTheNoticeItselfClosesItAndTheNextClickGoesThrough) {
    QSignalSpy clicked(button_, &QPushButton::clicked);
    showPupWin(window_.get(), "on top of the button", Importance::Standard);
    ASSERT_EQ(visibleNotices().size(), 1);
    const QPoint onNotice = visibleNotices().front()->geometry().center();
    // Only a press, sent to the window at the notice's centre; the frame's geometry is already in
    // window coordinates. No release follows, which is the situation described below.
    QTest::mousePress(window_.get(), Qt::LeftButton, {}, onNotice);
    EXPECT_TRUE(visibleNotices().isEmpty());
    // With a real mouse on X11 the release of that press never reaches a widget once the
    // notice under it is gone: the catcher must not keep waiting for it and eat the release
    // of the next click.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Sending the deletion events by hand removes the frame without turning the event loop.
    EXPECT_TRUE(notices().isEmpty());
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(button_, Qt::LeftButton);
    // A click is counted only if both its press and its release arrive, so one here means neither
    // was swallowed.
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(NoticesTest, AClickOnAnotherWindowLeavesTheNotice) {
    QWidget other;
    auto* otherButton = new QPushButton("other", &other);
    other.show();
    QSignalSpy clicked(otherButton, &QPushButton::clicked);
    showPupWinIfo(window_.get(), "stays", Importance::Standard, 30);
    QTest::mouseClick(otherButton, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(visibleNotices().size(), 1);
}

TEST_F(NoticesTest, CanBeShownFromAnyThread) {
    std::thread worker(
        [this] { showPupWinIfo(window_.get(), "from a worker", Importance::Standard, 30); });
    // The GUI thread is blocked in this join, so a call from the worker that waited for the GUI
    // thread would hang the test. The notice can appear only afterwards, when waitUntil lets
    // events run.
    worker.join();
    ASSERT_TRUE(test::waitUntil([&] { return visibleNotices().size() == 1; }));
    EXPECT_EQ(labelOf(visibleNotices().front())->text(), "from a worker");
}

TEST_F(NoticesTest, NoticeOnAWindowNotYetShownAppearsWithItAndStillLeavesOnTime) {
    QWidget later;
    later.resize(280, 320);
    showPupWin(&later, "configuration message", Importance::Error);
    // The window's content is built after the notice: it must not cover the notice.
    auto* content = new QPushButton("content", &later);
    content->setGeometry(0, 0, 280, 320);
    later.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&later));
    auto found = later.findChildren<QFrame*>(kNoticeObjectName);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found.front()->isVisible());
    // childAt returns the innermost widget, which may be the label inside the notice, so an
    // ancestor match counts as well.
    QWidget* top = later.childAt(found.front()->geometry().center());
    EXPECT_TRUE(top == found.front() || found.front()->isAncestorOf(top));
    EXPECT_TRUE(
        test::waitUntil([&] { return later.findChildren<QFrame*>(kNoticeObjectName).isEmpty(); }));
}

}  // namespace
}  // namespace vorna
