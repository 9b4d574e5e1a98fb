/*
 * Sends key presses to a real window and checks which of them open the info window. The fixture
 * puts a text entry and a button in a plain widget, installs the shortcut on that widget and hands
 * it a report maker that counts its calls. The tests then read three traces: whether the info
 * window is visible, the report text or count, and the captured log.
 */
#include "app/windows/shortcut.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "app/wait_until.h"
#include "app/windows/info_window.h"
#include "support/log_capture.h"

namespace vorna {
namespace {

// Compared character for character with the log, so a change to the handler's message has to be
// made here too.
constexpr char kLogLine[] = "快捷键.Ctrl_Alt_I->kInfo";

class ShortcutTest : public testing::Test {
  protected:
    void SetUp() override {
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        entry_ = new QLineEdit;
        entry_->setPlaceholderText("network id");
        button_ = new QPushButton("join");
        layout->addWidget(entry_);
        layout->addWidget(button_);
        info_ = std::make_unique<InfoWindow>(InfoWindow::Maintenance{});
        // The number in the text tells the reports apart: the first run gives "report 1", the next
        // "report 2", and a count of 0 proves that no report was made.
        ShortcutConf(window_.get(), infoShortcutHandler(infoWindowSource(info_.get()), [this] {
                         ++reports_;
                         return "report " + std::to_string(reports_) + "\r\n";
                     }));
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Makes the main window active with focus on `focus`, then presses the keys there.
    void press(QWidget* focus, Qt::KeyboardModifiers modifiers, Qt::Key key = Qt::Key_I) {
        // A window shortcut answers only in the active window, and the key goes to the focused
        // widget, so both are waited for before the key is sent. A failed ASSERT here leaves this
        // helper, not the test that called it.
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        focus->setFocus();
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == focus; }));
        QTest::keyClick(focus, key, modifiers);
    }

    std::unique_ptr<QWidget> window_;
    std::unique_ptr<InfoWindow> info_;
    // Owned by window_, whose layout makes them its children.
    QLineEdit* entry_ = nullptr;
    QPushButton* button_ = nullptr;
    int reports_ = 0;
};

TEST_F(ShortcutTest, ControlIOpensTheInfoWindowWithAFreshReport) {
    test::LogCapture log;
    press(button_, Qt::ControlModifier);
    EXPECT_TRUE(info_->isVisible());
    EXPECT_EQ(info_->report(), "report 1\r\n");
    EXPECT_EQ(log.levelsAndMessages(), std::vector<std::string>{std::string("INFO\t") + kLogLine});

    // Again while it is open: hidden and shown with the next report.
    info_->setReport("set by the refresh loop");
    press(button_, Qt::ControlModifier);
    EXPECT_TRUE(info_->isVisible());
    EXPECT_EQ(info_->report(), "report 2\r\n");
    EXPECT_EQ(log.messages().size(), 2u);
}

TEST_F(ShortcutTest, OtherCombinationsDoNothing) {
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
    };
    const Case cases[] = {
        {"Ctrl+Shift+I", Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_I},
        {"Ctrl+Alt+I", Qt::ControlModifier | Qt::AltModifier, Qt::Key_I},
        {"I", Qt::NoModifier, Qt::Key_I},
        {"Ctrl+J", Qt::ControlModifier, Qt::Key_J},
    };
    test::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press(button_, c.modifiers, c.key);
        EXPECT_FALSE(info_->isVisible());
    }
    EXPECT_EQ(reports_, 0);
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(ShortcutTest, TheFocusedNetworkIdEntryKeepsTheCombination) {
    test::LogCapture log;
    entry_->setText("8056c2e21c");
    press(entry_, Qt::ControlModifier);
    EXPECT_FALSE(info_->isVisible());
    EXPECT_EQ(reports_, 0);
    EXPECT_TRUE(log.messages().empty());
    // Unchanged text shows that the key press did not edit the entry either.
    EXPECT_EQ(entry_->text(), "8056c2e21c");
    EXPECT_EQ(QApplication::focusWidget(), entry_);
}

TEST_F(ShortcutTest, RegisteredOnTheWindowForControlIOnly) {
    // The search includes children at every depth, so a second shortcut on the entry or the button
    // would also be counted.
    const auto shortcuts = window_->findChildren<QShortcut*>();
    ASSERT_EQ(shortcuts.size(), 1);
    EXPECT_EQ(shortcuts.front()->key(), QKeySequence(Qt::CTRL | Qt::Key_I));
    EXPECT_EQ(shortcuts.front()->context(), Qt::WindowShortcut);
}

}  // namespace
}  // namespace vorna
