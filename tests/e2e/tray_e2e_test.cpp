// The tray for real: an Xvfb server on a free display, trayer as the system tray, and
// tray_probe as the program. Skipped where Xvfb or trayer is not installed.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <memory>

namespace {

// Ends a process this test started.
struct Stopper {
    // The process is killed and waited for, up to 5 seconds, before its QProcess is deleted, so
    // that the object is not destroyed while its child still runs.
    void operator()(QProcess* process) const {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
        delete process;
    }
};
using Child = std::unique_ptr<QProcess, Stopper>;

class TrayE2E : public testing::Test {
  protected:
    // A skip in SetUp also keeps the test body from running, so startServer is not reached with an
    // empty program path.
    void SetUp() override {
        xvfb_ = QStandardPaths::findExecutable("Xvfb");
        trayer_ = QStandardPaths::findExecutable("trayer");
        if (xvfb_.isEmpty() || trayer_.isEmpty())
            GTEST_SKIP() << "needs Xvfb and trayer";
    }

    // Starts Xvfb on a display it picks itself and returns ":<n>".
    QString startServer() {
        server_.reset(new QProcess);
        server_->setProgram(xvfb_);
        // With "-displayfd 1" the server chooses a free display and writes its number to its
        // standard output, where it is read below.
        server_->setArguments(
            {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        server_->start();
        if (!server_->waitForStarted(10000))
            return {};
        QByteArray number;
        // The number may arrive in pieces, so reading goes on to the newline; otherwise display 12
        // could be taken for 1. The 10 seconds apply to each wait, and a timeout ends the loop.
        while (!number.contains('\n') && server_->waitForReadyRead(10000)) {
            number += server_->readAllStandardOutput();
        }
        number = number.trimmed();
        return number.isEmpty() ? QString() : ":" + QString::fromLatin1(number);
    }

    QProcessEnvironment environmentFor(const QString& display) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display);
        // Forcing the X11 plugin and dropping the Wayland variable keep the Qt probe on the test's
        // display and off the desktop session of whoever runs the test.
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.remove("WAYLAND_DISPLAY");
        return environment;
    }

    QString xvfb_;
    QString trayer_;
    Child server_;
    // Declared after the server, so it is destroyed first and the tray ends while its display
    // still exists.
    Child tray_;
};

TEST_F(TrayE2E, TrayIconEmbedsAndOffersTheFiveEntries) {
    const QString display = startServer();
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not report a display";

    tray_.reset(new QProcess);
    tray_->setProcessEnvironment(environmentFor(display));
    tray_->start(trayer_, {"--edge", "top", "--align", "right", "--widthtype", "request",
                           "--height", "32", "--transparent", "false"});
    ASSERT_TRUE(tray_->waitForStarted(10000));

    QProcess probe;
    probe.setProcessEnvironment(environmentFor(display));
    probe.start(TRAY_PROBE_PATH, {});
    ASSERT_TRUE(probe.waitForStarted(10000));
    // The limit is longer than the probe's own 15-second wait for a tray and its 20-second exit
    // timer together.
    ASSERT_TRUE(probe.waitForFinished(90000)) << "tray_probe did not end";
    const QString output = QString::fromUtf8(probe.readAllStandardOutput());
    SCOPED_TRACE(output.toStdString() +
                 QString::fromUtf8(probe.readAllStandardError()).toStdString());
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);

    EXPECT_TRUE(output.contains("tray: yes\n"));
    // The five entries include the separator, which the probe prints as "-".
    EXPECT_TRUE(output.contains(QString::fromUtf8("menu: 显示|托盘|更多|-|Quit\n")));
    EXPECT_TRUE(output.contains("embedded: ") && !output.contains("embedded: no"));
    // A missing xdotool gives "click: skipped" and passes; a click that opens no menu gives
    // "nothing" and fails.
    EXPECT_FALSE(output.contains("click: nothing"));
    if (output.contains("click: menu shown")) {
        // The probe prints this line only after the menu was shown. If the click on Quit has no
        // effect, its timer ends the loop with code 3 and the check fails.
        EXPECT_TRUE(output.contains("quit: 0\n"));
    }
}

}  // namespace
