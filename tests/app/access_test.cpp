// Getting access to the service from the main window: the access line for a refused or
// unreadable token, one tap through a pkexec stand-in, the private copy and the lists after it;
// and the tray's notification of a network that needs the user.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <nlohmann/json.hpp>

#include "app/tray/tray_status.h"
#include "app/windows/access_line.h"
#include "app/windows/notices.h"
#include "shell_fixture.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::child;
using test::readFile;
using test::writeFile;

constexpr const char* kServiceToken = "k3ttq9a7v2c8m1p0z5x4w6y7";
constexpr const char* kNetwork = "8056c2e21c000001";

class AccessTest : public test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        fs::create_directories(temp_.path() / "user");
        env_.set("HOME", (temp_.path() / "user").string());
        env_.set("XDG_CONFIG_HOME", (temp_.path() / "config").string());
        service_.requireToken(kServiceToken);
        service_.answer("GET", "/network", 200,
                        test::networkListJson({test::networkJson(kNetwork, "lab")}));
        // What only the administrator may read (the tests run as root, so the service home
        // holds no token file at all): the stand-in prints it when asked for exactly the
        // service's token file with the fixed program.
        writeFile(temp_.path() / "root-only" / "authtoken.secret", kServiceToken);
        installPkexec("");
    }

    // A pkexec stand-in that checks its arguments, records them and runs end first (a
    // dismissed dialog, say) or else prints the token file as the administrator would.
    void installPkexec(const std::string& end) {
        const fs::path bin = programsFirstOnPath();
        const std::string tokenFile = (temp_.path() / "service" / "authtoken.secret").string();
        const std::string script =
            "#!/bin/sh\n"
            "printf '%s\\n' \"$@\" > '" +
            (bin / "pkexec.args").string() + "'\n" + end +
            "\n"
            "case \"$1\" in /usr/bin/cat|/bin/cat) ;; *) exit 127 ;; esac\n"
            "[ \"$2\" = '" +
            tokenFile +
            "' ] && [ $# -eq 2 ] || exit 127\n"
            "exec \"$1\" '" +
            (temp_.path() / "root-only" / "authtoken.secret").string() + "'\n";
        writeFile(bin / "pkexec", script);
        fs::permissions(bin / "pkexec", fs::perms::owner_all);
    }

    fs::path copyPath() const { return temp_.path() / "user" / ".zeroTierOneAuthToken"; }
    AccessLine* line() const { return child<AccessLine>(*w_, "accessLine"); }

    // Taps the button and waits for the request's end (the button takes input again).
    void tapGetAccess() {
        ASSERT_TRUE(line()->button()->isVisible());
        QTest::mouseClick(line()->button(), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([this] { return line()->button()->isEnabled(); }));
    }

    QStringList notices() const {
        QStringList texts;
        for (QWidget* notice : w_->findChildren<QWidget*>(kNoticeObjectName))
            texts << notice->findChild<QLabel*>()->text();
        return texts;
    }

    int refusalLogLines() const {
        int count = 0;
        for (const auto& message : log_.messages())
            count += message.find("HTTP 401") != std::string::npos;
        return count;
    }
};

TEST_F(AccessTest, AStaleCopyIsRefusedAndOneTapBringsTheListsUp) {
    writeFile(copyPath(), "stale-token");
    test::pointAt(ztCtrlInfo, service_, "stale-token");
    buildWindows();
    EXPECT_FALSE(line()->isVisible());

    refreshOnce();
    refreshOnce();
    refreshOnce();
    ASSERT_TRUE(line()->isVisible());
    EXPECT_EQ(line()->label()->text(), "服务拒绝了访问令牌");
    EXPECT_EQ(line()->button()->text(), "获取访问权限");
    EXPECT_TRUE(buttonTexts(connectedList()).empty());
    EXPECT_EQ(refusalLogLines(), 1);

    tapGetAccess();
    const std::string printer = fs::exists("/usr/bin/cat") ? "/usr/bin/cat" : "/bin/cat";
    EXPECT_EQ(readFile(temp_.path() / "bin" / "pkexec.args"),
              printer + "\n" + (temp_.path() / "service" / "authtoken.secret").string() + "\n");
    EXPECT_EQ(readFile(copyPath()), kServiceToken);
    EXPECT_EQ(fs::status(copyPath()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(notices().contains("已获取访问令牌")) << notices().join("|").toStdString();
    for (const auto& line : log_.lines())
        EXPECT_EQ(line.find(kServiceToken), std::string::npos) << line;

    refreshOnce();
    EXPECT_FALSE(line()->isVisible());
    ASSERT_EQ(buttonTexts(connectedList()).size(), 1u);
    EXPECT_EQ(buttonTexts(connectedList())[0].substr(0, 16), kNetwork);
}

TEST_F(AccessTest, ADismissedDialogWritesNothingAndTheLineStays) {
    writeFile(copyPath(), "stale-token");
    test::pointAt(ztCtrlInfo, service_, "stale-token");
    installPkexec("echo 'Error executing command as another user: dismissed' >&2; exit 126");
    buildWindows();
    refreshOnce();
    ASSERT_TRUE(line()->isVisible());

    tapGetAccess();
    EXPECT_TRUE(notices().contains("授权已取消")) << notices().join("|").toStdString();
    EXPECT_EQ(readFile(copyPath()), "stale-token");
    refreshOnce();
    EXPECT_TRUE(line()->isVisible());
    EXPECT_EQ(line()->label()->text(), "服务拒绝了访问令牌");

    // Refused rights are a notice of their own; the line still stays. (A click while a notice
    // shows only closes the notice: wait for it to go.)
    ASSERT_TRUE(test::waitUntil([this] { return notices().isEmpty(); }));
    installPkexec("exit 127");
    tapGetAccess();
    EXPECT_TRUE(notices().contains("未获得授权")) << notices().join("|").toStdString();
    EXPECT_EQ(readFile(copyPath()), "stale-token");
}

TEST_F(AccessTest, NoTokenFileAtAllAndNoPkexecNamesTheCommandToRun) {
    if (fs::exists("/usr/bin/pkexec") || fs::exists("/bin/pkexec"))
        GTEST_SKIP() << "pkexec is installed on this machine";
    fs::remove(temp_.path() / "bin" / "pkexec");
    test::pointAt(ztCtrlInfo, service_, "");
    buildWindows();
    refreshOnce();
    ASSERT_TRUE(line()->isVisible());
    const std::string text = line()->label()->text().toStdString();
    EXPECT_EQ(text.rfind("无法读取服务的访问令牌\n", 0), 0u) << text;
    EXPECT_NE(text.find("sudo cp -- " + (temp_.path() / "service" / "authtoken.secret").string() +
                        " ~/.zeroTierOneAuthToken"),
              std::string::npos)
        << text;
    EXPECT_FALSE(line()->button()->isVisible());
}

TEST_F(AccessTest, TheTrayNotifiesANetworkThatGoesToAccessDenied) {
    test::pointAt(ztCtrlInfo, service_, kServiceToken);
    service_.answer("GET", "/network", 200,
                    test::networkListJson({test::networkJson(kNetwork, "研发测试网络")}));
    buildWindows();
    QSignalSpy notified(&shell_->trayStatus(), &TrayStatus::notified);
    refreshOnce();
    EXPECT_EQ(shell_->trayStatus().look(), ServiceLook::AllOk);
    nlohmann::json denied = nlohmann::json::parse(test::networkJson(kNetwork, "研发测试网络"));
    denied["status"] = "ACCESS_DENIED";
    service_.answer("GET", "/network", 200, "[" + denied.dump() + "]");
    refreshOnce();
    refreshOnce();
    EXPECT_EQ(shell_->trayStatus().look(), ServiceLook::Attention);
    ASSERT_EQ(notified.count(), 1);
    EXPECT_EQ(notified.at(0).at(0).toString(), "研发测试网络");
    EXPECT_EQ(notified.at(0).at(1).toString(), "等待授权");
    EXPECT_TRUE(shell_->trayStatus().toolTip().contains("研发测试网络  10.147.17.5/24  等待授权"));
}

}  // namespace
}  // namespace vorna
