// "保存诊断信息" of the info window: the support bundle of the report as shown, saved where the
// user chose, holding no secret.
#include "app/windows/diagnostics_save.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <cstdio>

#include "app/windows/info_window.h"
#include "app/windows/notices.h"
#include "find_child.h"
#include "shell_fixture.h"
#include "support/posix/command_output.h"

namespace vorna::test {
namespace {

namespace fs = std::filesystem;

// Planted in identity.secret by SetUp so that the bundle can be searched for it afterwards.
constexpr const char* secretKey =
    "9f1c0ee3b27a4d5f8e6b7c1a2d3e4f506172839405a6b7c8d9e0f1a2b3c4d5e6";

// Texts of the notices not hidden, in the order Qt finds them. Each such notice must hold a
// QLabel, as the result of the lookup is used without a check.
QStringList notices(QWidget* window) {
    QStringList texts;
    for (QWidget* notice : window->findChildren<QWidget*>(kNoticeObjectName)) {
        if (!notice->isHidden())
            texts << notice->findChild<QLabel*>()->text();
    }
    return texts;
}

// Sets up a service folder with one harmless file and two secret ones, and an info window whose
// report already names a network.
class SaveDiagnostics : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        service_.answer("GET", "/network", 200,
                        networkListJson({networkJson("8056c2e21c000001", "lab")}));
        writeFile(temp_.path() / "service" / "local.conf", R"({"settings":{"primaryPort":9993}})");
        // The token file holds the very token the program uses, so one search covers both a copied
        // file and a token leaked from memory.
        writeFile(temp_.path() / "service" / "authtoken.secret", ztCtrlInfo.token());
        writeFile(temp_.path() / "service" / "identity.secret",
                  std::string("89e92ceee5:0:4f1a:") + secretKey);
        buildWindows();
        refreshOnce();
        info_ = &shell_->infoWindow();
        info_->show();
        // Waits for the network's name, so the bundle is later compared with a filled report and
        // not an empty one.
        ASSERT_TRUE(waitUntil([&] { return info_->report().contains("lab"); }));
    }

    // Taps the button with the save dialog answered by answer; true once the save has ended.
    bool save(const QString& answer) {
        info_->setSavePathChooser([this, answer](QWidget*, const QString& suggested) {
            suggested_ = suggested;
            return answer;
        });
        auto* button = child<QPushButton>(*info_, "saveDiagnosticsButton");
        // A button with other words ends the attempt before the click, which the caller sees as a
        // failed save.
        if (button->text() != "保存诊断信息")
            return false;
        button->click();
        // The enabled button alone proves little, so a notice is needed too. One left from an
        // earlier save would meet that half early, so a test should call this once.
        return waitUntil([&] { return button->isEnabled() && !notices(info_).isEmpty(); });
    }

    // Borrowed from shell_, which owns the window; null until SetUp has run.
    InfoWindow* info_ = nullptr;
    QString suggested_;
};

TEST_F(SaveDiagnostics, WritesTheReportAnswersAndSettingsWhereChosenAndNoSecret) {
    const fs::path target = temp_.path() / "chosen" / "bundle.tar.gz";
    // The folder is made beforehand because saving does not create it, as the next test shows.
    fs::create_directories(target.parent_path());
    ASSERT_TRUE(save(QString::fromStdString(target.string())));
    EXPECT_TRUE(suggested_.endsWith(".tar.gz")) << suggested_.toStdString();
    EXPECT_TRUE(suggested_.contains("vorna-diagnostics-")) << suggested_.toStdString();
    EXPECT_EQ(notices(info_),
              QStringList{"诊断信息已保存: " + QString::fromStdString(target.string())});

    const fs::path out = temp_.path() / "out";
    fs::create_directories(out);
    // The echo runs only if tar succeeded, so "ok" stands for an archive that unpacked without
    // error.
    ASSERT_EQ(
        commandOutput("tar -xzf '" + target.string() + "' -C '" + out.string() + "' && echo ok"),
        "ok\n");
    // The first entry of a folder made just for this, so it is the bundle's top folder; the
    // archive must not be empty.
    const fs::path folder = fs::directory_iterator(out)->path();
    EXPECT_TRUE(folder.filename().string().starts_with("vorna-diagnostics-"));
    EXPECT_EQ(readFile(folder / "report.txt"), info_->report().toStdString());
    EXPECT_EQ(readFile(folder / "service" / "local.conf"), R"({"settings":{"primaryPort":9993}})");
    EXPECT_EQ(readFile(folder / "service" / "status.json"),
              R"({"address":"89e92ceee5","online":true})");
    EXPECT_NE(readFile(folder / "service" / "network.json").find("8056c2e21c000001"),
              std::string::npos);
    EXPECT_TRUE(readFile(folder / "version.txt").starts_with("VORNA v"));

    // Nothing anywhere in it holds the token or the secret key, nor is either file there.
    const std::string token = ztCtrlInfo.token();
    // An empty pattern matches every line, so the searches below mean something only with a real
    // token.
    ASSERT_FALSE(token.empty());
    // grep -l prints the names of matching files, so no output means no match.
    EXPECT_EQ(commandOutput("grep -rlF '" + token + "' '" + out.string() + "'"), "");
    EXPECT_EQ(commandOutput("grep -rlF '" + std::string(secretKey) + "' '" + out.string() + "'"),
              "");
    // Searches the unpacked tar stream itself, which also covers entry names and headers. The
    // count is printed even when it is zero, so "0" also shows that the pipeline ran.
    EXPECT_EQ(commandOutput("zcat '" + target.string() + "' | grep -cF '" + token + "'"), "0\n");
    EXPECT_EQ(commandOutput("find '" + out.string() + "' -name '*.secret'"), "");
}

TEST_F(SaveDiagnostics, ACancelledDialogWritesNothingAndAFailureSaysWhy) {
    // An empty path is what Qt's file dialog returns on cancel. The save() helper is no use here,
    // since it waits for a notice that must not come.
    info_->setSavePathChooser([](QWidget*, const QString&) { return QString(); });
    child<QPushButton>(*info_, "saveDiagnosticsButton")->click();
    // There is no event to wait for when nothing should happen, so the event loop just runs for a
    // moment.
    QTest::qWait(50);
    EXPECT_TRUE(notices(info_).isEmpty());

    // The parent folder is left out on purpose, which makes creating the file fail.
    const fs::path nowhere = temp_.path() / "no-such-folder" / "bundle.tar.gz";
    ASSERT_TRUE(save(QString::fromStdString(nowhere.string())));
    const QStringList shown = notices(info_);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("保存诊断信息失败: create ")) << shown[0].toStdString();
    // The failed save must not have made the missing folder on its way.
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));
    EXPECT_TRUE(log_.contains("infoWS.saveDiagnostics()->Err:"));
}

}  // namespace
}  // namespace vorna::test
