/*
 * Drives a real InfoWindow by clicks and direct calls and checks its layout, report text,
 * clipboard copy, notices and update check. The maintenance work is a set of callables given to
 * the window's constructor: empty where it does not matter, recording or gated where order and
 * outcome do. They run on worker threads, so the fakes share what they saw through a mutex or
 * atomics, and the tests wait for a visible sign, often the progress bar going away, before
 * reading notices or records. Records and gates are declared before the window, because the
 * callables hold references to them.
 */
#include "app/windows/info_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "app/find_child.h"
#include "app/wait_until.h"
#include "app/windows/notices.h"
#include "app/windows/report_view.h"
#include "app/windows/theme.h"
#include "support/log_capture.h"

namespace vorna {
namespace {

using test::child;

// Collects the label texts of the notices now shown and checks each one's place on the way.
// isHidden() tells the notice's own state, so one that was hidden but still exists as a child is
// left out.
QStringList noticeTexts(QWidget* window) {
    QStringList texts;
    for (QFrame* notice : window->findChildren<QFrame*>(kNoticeObjectName)) {
        if (notice->isHidden())
            continue;
        if (auto* label = notice->findChild<QLabel*>())
            texts << label->text();
        // Half of the 720 by 640 starting size: 720 / 2 and 640 / 2. It is the notice's top left
        // corner that lies there, not its centre. The numbers are fixed, so use this helper on
        // windows that keep their starting size.
        EXPECT_EQ(notice->pos(), QPoint(360, 320));
    }
    return texts;
}

// What the fake maintenance run did, shared with its worker threads.
struct MaintenanceRecord {
    // Guards calls, restartPath and restartSeconds; restarts is atomic and needs no lock.
    std::mutex lock;
    std::vector<std::string> calls;
    std::string restartPath;
    int restartSeconds = -1;
    // Raised last by the fake restart, so a test that has read 1 here also sees the path and
    // seconds stored before it and may read them without the lock.
    std::atomic<int> restarts{0};

    void note(std::string call) {
        std::lock_guard guard(lock);
        calls.push_back(std::move(call));
    }
    std::vector<std::string> snapshot() {
        std::lock_guard guard(lock);
        return calls;
    }
};

// The callables stand in the order Maintenance takes them: planet check, update check, restart.
// The record is captured by reference and must outlive the window; the result is copied, so a
// temporary will do.
InfoWindow::Maintenance fakeMaintenance(MaintenanceRecord& record, UpdateCheckResult result) {
    return {
        [&record](std::stop_token) {
            record.note("chkPlanet");
            return PlanetCheckEnd::Done;
        },
        [&record, result](std::stop_token) {
            record.note("checkUpdateApp");
            return result;
        },
        [&record](const std::string& path, int seconds, std::stop_token) {
            {
                // note() would take the same non-recursive mutex again, so the call is added by
                // hand, together with its path and seconds under one lock. The lock ends with this
                // scope, before the counter is raised.
                std::lock_guard guard(record.lock);
                record.calls.push_back("appRestart");
                record.restartPath = path;
                record.restartSeconds = seconds;
            }
            ++record.restarts;
        },
    };
}

TEST(InfoWindow, LayoutTextsAndInitialState) {
    InfoWindow info(InfoWindow::Maintenance{});
    EXPECT_EQ(info.windowTitle(), "Info");
    EXPECT_EQ(info.size(), QSize(720, 640));
    auto* checkUpdateButton = child<QPushButton>(info, "checkUpdateButton");
    auto* copyButton = child<QPushButton>(info, "copyButton");
    auto* progress = child<QProgressBar>(info, "progress");
    EXPECT_EQ(checkUpdateButton->text(), "检查升级");
    EXPECT_FALSE(checkUpdateButton->icon().isNull());
    EXPECT_EQ(copyButton->text(), "复制");
    EXPECT_FALSE(copyButton->icon().isNull());
    EXPECT_EQ(progress->minimum(), 0);
    EXPECT_EQ(progress->maximum(), 0);  // indeterminate
    EXPECT_TRUE(progress->isHidden());

    ReportView* view = child<ReportView>(info, "reportView");
    EXPECT_EQ(info.report(), "null");
    EXPECT_EQ(view->font(), info.font());
    EXPECT_FALSE(view->font().bold());
    EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_TRUE(view->textInteractionFlags() & Qt::TextSelectableByMouse);

    info.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
    EXPECT_EQ(view->document()->toPlainText(), "null");
    // Resizable: neither fixed nor capped at the starting size.
    EXPECT_LT(info.minimumSizeHint().width(), 720);
    EXPECT_GT(info.maximumWidth(), 720);
    // The places below are checked at this larger size: the copy button's right edge must pass 900
    // - 30 = 870, so a button that stayed where the starting width of 720 had put it would fail.
    info.resize(900, 700);
    EXPECT_EQ(info.size(), QSize(900, 700));

    // Top row from the left: check-update (with the bar beside it), then copy at the right
    // edge; the report fills the rest below.
    const QRect check = checkUpdateButton->geometry();
    const QRect copy = copyButton->geometry();
    EXPECT_LT(check.left(), 30);
    EXPECT_GT(copy.right(), info.width() - 30);
    EXPECT_EQ(check.top(), copy.top());
    EXPECT_GT(view->geometry().top(), check.bottom());
    EXPECT_GT(view->height(), 500);
    info.checkUpdate();  // no maintenance given: the bar shows and goes again
    EXPECT_FALSE(progress->isHidden());
    const QRect bar = progress->geometry();
    EXPECT_GT(bar.left(), check.right());
    EXPECT_LT(bar.right(), copy.left());
    EXPECT_TRUE(test::waitUntil([&] { return progress->isHidden(); }));
}

TEST(InfoWindow, WideReportScrollsSideways) {
    InfoWindow info(InfoWindow::Maintenance{});
    info.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
    QString report;
    for (int line = 0; line < 200; ++line) {
        report += QString("peer %1 ").arg(line) + QString(300, QChar('x')) + "\r\n";
    }
    info.setReport(report);
    EXPECT_EQ(info.report(), report);
    ReportView* view = child<ReportView>(info, "reportView");
    ASSERT_TRUE(test::waitUntil([&] { return view->horizontalScrollBar()->maximum() > 0; }));
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
    // Not cut or wrapped: one block per line, the first as long as the report's.
    EXPECT_EQ(view->document()->blockCount(), 201);
    EXPECT_EQ(view->document()->firstBlock().text(), report.left(report.indexOf("\r\n")));
    // lineCount() counts the visual lines inside the block, so 1 shows that nothing was wrapped,
    // which the block count alone would not tell.
    EXPECT_EQ(view->document()->firstBlock().layout()->lineCount(), 1);
}

TEST(InfoWindow, CentredWhenFirstShownThenWhereItWasLeft) {
    InfoWindow info(InfoWindow::Maintenance{});
    info.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    const QPoint windowCentre = info.geometry().center();
    EXPECT_LE((windowCentre - screenCentre).manhattanLength(), 8);

    info.move(info.pos() + QPoint(-30, 25));
    // Read back rather than computed, as the window system has the last word on where a window
    // lands. Showing the window again must not centre it a second time.
    const QPoint left = info.pos();
    info.close();
    EXPECT_TRUE(info.isHidden());
    info.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
    EXPECT_EQ(info.pos(), left);
}

TEST(InfoWindow, CopyPutsTheReportOnTheClipboardLogsItAndSaysSo) {
    const QString reports[] = {"null", "网络 8056c2e21c000001\r\npeer\t<b>x</b>\r\n"};
    for (const QString& report : reports) {
        SCOPED_TRACE(report.toStdString());
        InfoWindow info(InfoWindow::Maintenance{});
        info.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
        info.setReport(report);
        QGuiApplication::clipboard()->setText("before");
        test::LogCapture log;
        QTest::mouseClick(child<QPushButton>(info, "copyButton"), Qt::LeftButton);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), report);
        ASSERT_EQ(log.levelsAndMessages().size(), 1u);
        EXPECT_EQ(log.levelsAndMessages().front().rfind("ERROR\t", 0), 0u);
        // Ten bytes, not characters: in the second report 网络 takes 3 bytes each, then come a blank
        // and 805, so no character is cut in half. For "null" substr() returns just the four bytes
        // there are.
        EXPECT_TRUE(log.contains(report.toStdString().substr(0, 10)));
        EXPECT_EQ(noticeTexts(&info), QStringList{"已复制"});
    }
}

TEST(InfoWindow, CopyOfTheInitialTextLogsNullAtErrorLevel) {
    InfoWindow info(InfoWindow::Maintenance{});
    test::LogCapture log;
    info.copyReport();
    EXPECT_EQ(log.levelsAndMessages(), std::vector<std::string>{"ERROR\tnull"});
}

TEST(InfoWindow, CheckWithoutUpdateSaysLatestAndHidesTheBar) {
    MaintenanceRecord record;
    InfoWindow info(fakeMaintenance(record, {"", false, std::nullopt}));
    info.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
    QTest::mouseClick(child<QPushButton>(info, "checkUpdateButton"), Qt::LeftButton);
    EXPECT_FALSE(child<QProgressBar>(info, "progress")->isHidden());
    ASSERT_TRUE(test::waitUntil([&] { return child<QProgressBar>(info, "progress")->isHidden(); }));
    // The planet check runs first, the update check after it. A result with no path, no update and
    // no failure must lead to no restart, so appRestart is missing here.
    EXPECT_EQ(record.snapshot(), (std::vector<std::string>{"chkPlanet", "checkUpdateApp"}));
    EXPECT_EQ(noticeTexts(&info), QStringList{"已是最新版."});
    EXPECT_TRUE(child<QPushButton>(info, "checkUpdateButton")->isEnabled());
}

// A check that failed (the server unreachable, a rejected signature, ...) says so in one line,
// never "已是最新版."; the whole reason stays in the button's tool tip.
TEST(InfoWindow, AFailedCheckSaysItFailedInOneLine) {
    // How much of the line fits is a matter of the program's own font, not the system's.
    ASSERT_TRUE(myTheme(*qApp).has_value());
    MaintenanceRecord record;
    UpdateCheckResult failed;
    // The other fields keep their defaults, which on their own would read as nothing newer found,
    // as the second window below shows. The failure must win over them.
    failed.failure = Error(
        "GET http://127.0.0.1:9/tmp/file/mirel.exe.v0.2.2_to_Lastest: "
        "Couldn't connect to server");
    InfoWindow info(fakeMaintenance(record, failed));
    info.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
    QTest::mouseClick(child<QPushButton>(info, "checkUpdateButton"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return child<QProgressBar>(info, "progress")->isHidden(); }));
    const QStringList notices = noticeTexts(&info);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith("检查升级失败: GET http://127.0.0.1:9/"))
        << notices[0].toStdString();
    EXPECT_FALSE(notices[0].contains('\n'));
    EXPECT_FALSE(notices[0].contains("已是最新版"));
    EXPECT_EQ(child<QPushButton>(info, "checkUpdateButton")->toolTip(),
              "检查升级失败: GET http://127.0.0.1:9/tmp/file/mirel.exe.v0.2.2_to_Lastest: "
              "Couldn't connect to server");
    // The notice is drawn in the error colour and fits in the window.
    auto* notice = info.findChild<QFrame*>(kNoticeObjectName);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->findChild<QLabel*>()->palette().color(QPalette::WindowText),
              noticeErrorColour());
    EXPECT_LE(notice->geometry().right(), info.width());

    // Nothing newer the next time: "已是最新版." again.
    MaintenanceRecord quiet;
    InfoWindow latest(fakeMaintenance(quiet, {}));
    latest.show();
    QTest::mouseClick(child<QPushButton>(latest, "checkUpdateButton"), Qt::LeftButton);
    ASSERT_TRUE(
        test::waitUntil([&] { return child<QProgressBar>(latest, "progress")->isHidden(); }));
    EXPECT_EQ(noticeTexts(&latest), QStringList{"已是最新版."});
    EXPECT_EQ(child<QPushButton>(latest, "checkUpdateButton")->toolTip(), "已是最新版.");
}

TEST(InfoWindow, RefusedPlanetInstallIsSaidInTheClosingNotice) {
    MaintenanceRecord record;
    InfoWindow::Maintenance maintenance = fakeMaintenance(record, {"", false, std::nullopt});
    // Replaces the first callable only, and the new one records nothing, so the list below holds
    // checkUpdateApp alone. That entry also shows that a refusal does not stop the update check.
    maintenance.chkPlanet = [](std::stop_token) { return PlanetCheckEnd::Refused; };
    InfoWindow info(std::move(maintenance));
    info.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
    QTest::mouseClick(child<QPushButton>(info, "checkUpdateButton"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return child<QProgressBar>(info, "progress")->isHidden(); }));
    EXPECT_EQ(record.snapshot(), std::vector<std::string>{"checkUpdateApp"});
    EXPECT_EQ(noticeTexts(&info), QStringList{"planet未更新: 已取消授权.\n已是最新版."});
}

TEST(InfoWindow, CheckWithUpdateAnnouncesTheRestartAndRestartsFromThePath) {
    MaintenanceRecord record;
    InfoWindow info(fakeMaintenance(record, {"/opt/vorna/vorna", true, std::nullopt}));
    info.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
    QTest::mouseClick(child<QPushButton>(info, "checkUpdateButton"), Qt::LeftButton);
    // The restart and the notice are waited for one by one: the first comes from a worker, the
    // second from the window's own thread, and the test takes neither order for granted.
    ASSERT_TRUE(test::waitUntil([&] { return record.restarts.load() == 1; }));
    ASSERT_TRUE(
        test::waitUntil([&] { return noticeTexts(&info) == QStringList{"已更新,3s后重启!!!"}; }));
    EXPECT_EQ(record.snapshot(),
              (std::vector<std::string>{"chkPlanet", "checkUpdateApp", "appRestart"}));
    EXPECT_EQ(record.restartPath, "/opt/vorna/vorna");
    EXPECT_EQ(record.restartSeconds, 3);
    // The restart "failed" (the fake returned): the bar stays up.
    QTest::qWait(50);
    EXPECT_FALSE(child<QProgressBar>(info, "progress")->isHidden());
}

// Lets the test decide when each planet check may end.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    int entered = 0;
    // Highest ticket that may pass. It can run ahead of entered, and a later caller then does not
    // wait at all.
    int released = 0;

    // Blocks the caller until release() has been called as often as its ticket number says. With
    // two callers inside, one release() makes released 1: ticket 1 goes on while ticket 2 waits
    // for 2. Callers are thus let through in the order they came in.
    void passThrough() {
        std::unique_lock guard(lock);
        const int ticket = ++entered;
        changed.notify_all();
        changed.wait(guard, [&] { return released >= ticket; });
    }
    void release() {
        std::lock_guard guard(lock);
        ++released;
        // All waiters must wake: notify_one() could pick one whose ticket is still too high, and
        // it would go back to waiting while the right one slept on.
        changed.notify_all();
    }
    int enteredCount() {
        std::lock_guard guard(lock);
        return entered;
    }
};

TEST(InfoWindow, SecondTapRunsASecondCheckAndTheBarStaysUntilBothEnd) {
    Gate gate;
    std::atomic<int> checks{0};
    InfoWindow info(InfoWindow::Maintenance{
        [&gate](std::stop_token) {
            gate.passThrough();
            return PlanetCheckEnd::Done;
        },
        [&checks](std::stop_token) {
            ++checks;
            return UpdateCheckResult{};
        },
        {},
    });
    info.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
    QTest::mouseClick(child<QPushButton>(info, "checkUpdateButton"), Qt::LeftButton);
    EXPECT_TRUE(child<QPushButton>(info, "checkUpdateButton")->isEnabled());
    QTest::mouseClick(child<QPushButton>(info, "checkUpdateButton"), Qt::LeftButton);
    // Both checks must be held in the gate before the first release. This proves that they run
    // side by side and that the second click was neither dropped nor queued.
    ASSERT_TRUE(test::waitUntil([&] { return gate.enteredCount() == 2; }));

    gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return noticeTexts(&info).size() == 1; }));
    EXPECT_FALSE(child<QProgressBar>(info, "progress")->isHidden());

    gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return child<QProgressBar>(info, "progress")->isHidden(); }));
    EXPECT_EQ(checks.load(), 2);
}

}  // namespace
}  // namespace vorna
