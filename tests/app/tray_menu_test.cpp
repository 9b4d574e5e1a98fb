/*
 * Triggers the tray menu's items directly and checks the windows, the autostart file and the log,
 * with no need for a visible tray. The fixture builds the menu over a plain widget and a real info
 * window. The later tests go through makeTrayWith, whose last argument chooses between having a
 * tray icon and having none, and run the application's event loop to see what ends it. That
 * application object is shared, so what one test sets on it can reach the next in the same
 * process.
 */
#include "app/tray/tray_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/windows/info_window.h"
#include "core/settings/autostart.h"
#include "core/settings/autostart_entry.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

class TrayMenuTest : public testing::Test {
  protected:
    void SetUp() override {
        window_ = std::make_unique<QWidget>();
        window_->resize(280, 320);
        info_ = std::make_unique<InfoWindow>(InfoWindow::Maintenance{});
        menu_.reset(makeTrayMenu(window_.get(), infoWindowSource(info_.get())));
    }

    // Finds an item by its exact text. A missing one is recorded as a failure and gives null,
    // which callers must not use.
    QAction* item(const char* text) const {
        for (QAction* action : menu_->actions()) {
            if (action->text() == text)
                return action;
        }
        ADD_FAILURE() << "no item " << text;
        return nullptr;
    }

    // Runs the application's event loop until something ends it; fails after 10 s.
    static int runEventLoop() {
        QTimer watchdog;
        // The exit code 99 keeps a timeout apart from the 0 of a normal quit, and the flag makes
        // the failure explicit. The timer is local, so it cannot fire into a later test's loop.
        watchdog.setSingleShot(true);
        bool timedOut = false;
        QObject::connect(&watchdog, &QTimer::timeout, [&timedOut] {
            timedOut = true;
            QCoreApplication::exit(99);
        });
        watchdog.start(10000);
        const int code = QCoreApplication::exec();
        EXPECT_FALSE(timedOut);
        return code;
    }

    // Members are destroyed in reverse order: the menu goes first, then the windows its items act
    // on.
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<InfoWindow> info_;
    std::unique_ptr<QMenu> menu_;
};

TEST_F(TrayMenuTest, HasTheFiveEntriesInOrder) {
    EXPECT_EQ(menu_->title(), "VORNA");
    const auto actions = menu_->actions();
    // Fatal on a wrong count, because the lines below index up to 4.
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->text(), "显示");
    EXPECT_EQ(actions[1]->text(), "托盘");
    EXPECT_EQ(actions[2]->text(), "更多");
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_EQ(actions[4]->text(), "Quit");
}

TEST_F(TrayMenuTest, TheNotificationsItemGoesBeforeTheSeparatorAndReportsEachToggle) {
    std::vector<bool> changes;
    QAction* added =
        addNotificationsItem(menu_.get(), true, [&](bool on) { changes.push_back(on); });
    QStringList texts;
    for (QAction* action : menu_->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, (QStringList{"显示", "托盘", "更多", "通知", "-", "Quit"}));
    EXPECT_TRUE(added->isCheckable());
    EXPECT_TRUE(added->isChecked());
    // The item starts checked, so the first trigger reports false and the second true.
    added->trigger();
    added->trigger();
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

TEST_F(TrayMenuTest, TheLoginItemWritesAndRemovesTheEntryAndShowsTheFilesState) {
    test::TempDir config;
    const std::filesystem::path entry = config / "autostart" / "org.vorna.Vorna.desktop";
    // Added first, so that the login item, which also goes before the separator, lands after it.
    addNotificationsItem(menu_.get(), true, [](bool) {});
    QAction* login =
        addAutostartItem(menu_.get(), desktopEntryAutostart(entry), "/opt/vorna/bin/vorna");
    QStringList texts;
    for (QAction* action : menu_->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, (QStringList{"显示", "托盘", "更多", "通知", "开机启动", "-", "Quit"}));
    ASSERT_TRUE(login->isCheckable());
    // No file exists at this path yet, and the mark shows that.
    EXPECT_FALSE(login->isChecked());

    test::LogCapture log;
    login->trigger();
    EXPECT_TRUE(login->isChecked());
    const std::string text = test::readFile(entry);
    // The line breaks on both sides pin the whole line, including the quotes around the program's
    // path.
    EXPECT_NE(text.find("\nExec=\"/opt/vorna/bin/vorna\"\n"), std::string::npos) << text;
    EXPECT_TRUE(autostartEnabled(entry));
    login->trigger();
    EXPECT_FALSE(login->isChecked());
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_TRUE(log.contains("托盘.开机启动 on"));
    EXPECT_TRUE(log.contains("托盘.开机启动 off"));

    // Changed outside the program: the mark follows the file when the menu opens.
    test::writeFile(entry, "[Desktop Entry]\nExec=vorna\n");
    // Emitting the signal stands in for opening the menu, without a popup on the screen.
    emit menu_->aboutToShow();
    EXPECT_TRUE(login->isChecked());
    // The file still exists here, so its presence alone does not decide the mark: Hidden=true
    // counts as off.
    test::writeFile(entry, "[Desktop Entry]\nExec=vorna\nHidden=true\n");
    emit menu_->aboutToShow();
    EXPECT_FALSE(login->isChecked());
}

TEST_F(TrayMenuTest, ALoginEntryThatCannotBeWrittenLeavesTheItemUnchecked) {
    test::TempDir config;
    // A file where the folder should be: nothing can be created under it.
    test::writeFile(config / "autostart", "not a folder");
    const std::filesystem::path entry = config / "autostart" / "org.vorna.Vorna.desktop";
    QAction* login = addAutostartItem(menu_.get(), desktopEntryAutostart(entry), "/usr/bin/vorna");
    test::LogCapture log;
    login->trigger();
    // Triggering a checkable action flips its mark, so an unchecked item here means the mark was
    // put back after the failed write.
    EXPECT_FALSE(login->isChecked());
    bool reported = false;
    // Any error line that mentions autostart will do, which leaves the rest of the wording free.
    for (const std::string& line : log.levelsAndMessages())
        reported = reported || (line.starts_with("ERROR\t") && line.find("autostart") != line.npos);
    EXPECT_TRUE(reported) << log.text();
}

TEST_F(TrayMenuTest, ItemsShowAndHideTheWindowsAndLog) {
    test::LogCapture log;
    window_->move(120, 140);
    window_->show();
    // Read after show(), so the comparison uses the position the window really got, not the one
    // asked for.
    const QPoint place = window_->pos();

    item("托盘")->trigger();
    EXPECT_FALSE(window_->isVisible());
    item("显示")->trigger();
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(window_->pos(), place);

    // Unlike the keyboard shortcut, the menu item makes no report of its own and shows the one
    // already set.
    info_->setReport("the report the refresh loop set last");
    item("更多")->trigger();
    EXPECT_TRUE(info_->isVisible());
    EXPECT_EQ(info_->report(), "the report the refresh loop set last");

    // The whole log is compared, so this also shows that the direct show() above adds no line.
    EXPECT_EQ(log.levelsAndMessages(),
              (std::vector<std::string>{"INFO\t托盘.隐藏", "INFO\t托盘.显示", "INFO\t托盘.更多"}));
}

TEST_F(TrayMenuTest, QuitEndsTheEventLoopAlthoughTheMainWindowOnlyHidesOnClose) {
    window_->show();
    info_->show();
    EXPECT_EQ(makeTrayWith(*qApp, window_.get(), infoWindowSource(info_.get()), false), nullptr);
    QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);
    // Queued with a zero timer so that it runs once the loop has started; a quit requested before
    // exec() would have no loop to end.
    QTimer::singleShot(0, item("Quit"), &QAction::trigger);
    EXPECT_EQ(runEventLoop(), 0);
    EXPECT_EQ(aboutToQuit.count(), 1);
}

TEST_F(TrayMenuTest, WithATrayClosingTheMainWindowHidesItAndLogs) {
    // Offscreen has no tray; the icon is made anyway and simply shows nowhere.
    QSystemTrayIcon* tray = makeTrayWith(*qApp, window_.get(), infoWindowSource(info_.get()), true);
    ASSERT_NE(tray, nullptr);
    // Takes ownership, so the icon is gone before the fixture destroys the windows it was given.
    std::unique_ptr<QSystemTrayIcon> owned(tray);
    ASSERT_NE(tray->contextMenu(), nullptr);
    EXPECT_EQ(tray->contextMenu()->actions().size(), 5);
    EXPECT_FALSE(tray->icon().isNull());
    EXPECT_FALSE(qApp->windowIcon().isNull());
    // Without this setting, hiding the main window on close could end the program as its last
    // window goes.
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());

    window_->show();
    test::LogCapture log;
    EXPECT_FALSE(window_->close());  // refused: hidden instead
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(log.levelsAndMessages(), std::vector<std::string>{"INFO\t托盘.隐藏"});

    // Closing the info window too leaves the program running (no last-window quit).
    info_->show();
    info_->close();
    EXPECT_FALSE(info_->isVisible());
    QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);
    // Gives a quit that may have been posted time to be handled before the count is read.
    QTest::qWait(20);
    EXPECT_EQ(aboutToQuit.count(), 0);
}

TEST_F(TrayMenuTest, AnApplicationQuitIsNotCancelledByTheHideOnClose) {
    // quit() (a termination signal, the end of the session) closes every window first.
    QPointer<QSystemTrayIcon> tray =
        makeTrayWith(*qApp, window_.get(), infoWindowSource(info_.get()), true);
    window_->show();
    test::LogCapture log;
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    EXPECT_EQ(runEventLoop(), 0);
    // An empty log shows that the quit's close request did not take the hiding path, which would
    // have logged 托盘.隐藏.
    EXPECT_TRUE(log.messages().empty());
    EXPECT_TRUE(tray.isNull());  // deleted on the way out, while the application still stands

    // Afterwards a close request hides the window again.
    QTest::qWait(10);
    window_->show();
    // The tray icon is already deleted at this point, yet the close is still refused, so hiding
    // does not depend on the icon object.
    EXPECT_FALSE(window_->close());
    EXPECT_EQ(log.messages(), std::vector<std::string>{"托盘.隐藏"});
}

TEST_F(TrayMenuTest, WithoutATrayClosingTheMainWindowEndsTheEventLoop) {
    EXPECT_EQ(makeTrayWith(*qApp, window_.get(), infoWindowSource(info_.get()), false), nullptr);
    window_->show();
    // The info window is not shown in this test, so the main window is the last visible one when
    // it closes. A loop that kept running would end with 99 from the watchdog.
    QTimer::singleShot(0, window_.get(), [this] { window_->close(); });
    EXPECT_EQ(runEventLoop(), 0);
    EXPECT_FALSE(window_->isVisible());
}

}  // namespace
}  // namespace vorna
