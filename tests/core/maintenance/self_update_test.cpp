#include "core/maintenance/self_update.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <stop_token>
#include <thread>

#include "core/build_settings.h"
#include "maintenance_test_support.h"
#include "platform/platform.h"
#include "support/fake_download_server.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/scoped_layout.h"
#include "support/scripted_server.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::FakeDownloadServer;
using Delivery = FakeDownloadServer::Delivery;

// The tests at the end rely on the program composing exactly this path from its own version, so
// the spelling must stay as the program has it.
constexpr const char* updatePath = "/tmp/file/mirel.exe.v0.2.2_to_Lastest";

// The files beside the executable E, as the update leaves them.
struct Files {
    // An empty optional means that the file does not exist, which differs from a file with no
    // content.
    std::optional<std::string> exe, tmp, backup;
    bool operator==(const Files&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Files& files) {
    // The builds are thousands of bytes of noise, so a failure message shows the first 20
    // characters; the prefixes "current build " and "new build " fit into that and tell the two
    // apart.
    const auto show = [&](const char* name, const std::optional<std::string>& content) {
        out << name << "=" << (content ? "\"" + content->substr(0, 20) + "\"" : "absent") << " ";
    };
    show("E", files.exe);
    show("E.tmp", files.tmp);
    show("E.bk", files.backup);
    return out;
}

class SelfUpdate : public ::testing::Test {
  protected:
    test::TempDir dir;
    fs::path exe = dir / "mirel.exe";
    fs::path tmp = dir / "mirel.exe.tmp";
    fs::path backup = dir / "mirel.exe.bk";
    std::string currentBuild = "current build " + test::noisyBytes(3000, 1);
    std::string newBuild = "new build " + test::noisyBytes(5000, 2);
    test::SigningKey publisher;
    FakeDownloadServer server;
    std::ostringstream console;
    UpdateCheckSetup setup;

    void SetUp() override {
        test::writeFile(exe, currentBuild);
        fs::permissions(exe, fs::perms(0755));
        // The setup points at members of this fixture and must not outlive it. The public key is
        // copied in as text here, so a test changes the trusted key through setup.publicKeyHex.
        setup = UpdateCheckSetup{
            .executablePath = [this]() -> Result<fs::path> { return exe; },
            .replaceFile = platform::replaceFile,
            .startName = "./mirel.exe",
            .updateAddress = server.url(updatePath),
            .publicKeyHex = publisher.publicKeyHex(),
            .console = &console,
        };
    }

    void publish(const std::string& build, FakeDownloadServer::Answer answer = {}) {
        // The body given in answer is always overwritten, so callers use answer only for status
        // and delivery. The signature covers the plain build, not its gzip or chunked form.
        answer.body = build;
        server.serve(updatePath, answer);
        server.serve(std::string(updatePath) + ".sig", publisher.sign(build));
    }

    static std::optional<std::string> contentOf(const fs::path& path) {
        if (!fs::exists(path))
            return std::nullopt;
        return test::readFile(path);
    }
    Files files() const { return {contentOf(exe), contentOf(tmp), contentOf(backup)}; }
    Files untouched() const { return {currentBuild, std::nullopt, std::nullopt}; }
};

TEST_F(SelfUpdate, SignedUpdateTakesTheExecutablesNameAndTheOldBuildBecomesTheBackup) {
    publish(newBuild);
    test::LogCapture log;
    const UpdateCheckResult result = checkUpdateAppWith(setup);

    EXPECT_TRUE(result.updated);
    EXPECT_EQ(result.path, exe.string());
    // E.tmp is gone because it was renamed to E, and the old build survives under the backup's
    // name.
    EXPECT_EQ(files(), (Files{newBuild, std::nullopt, currentBuild}));
    EXPECT_EQ(console.str(), "程序路径: " + exe.string() +
                                 "\n程序当前目录: " + dir.path().string() +
                                 "\n程序名称: mirel.exe\n" + server.url(updatePath) + "\n");
    EXPECT_EQ(log.levelsAndMessages(),
              std::vector<std::string>{"INFO\tApp downloaded and moved successfully."});
    // The new build can be started like the old one.
    EXPECT_EQ(fs::status(exe).permissions(), fs::perms(0755));
    // The build is fetched first and its signature second, with no other request.
    EXPECT_EQ(server.requests(),
              (std::vector<std::string>{updatePath, std::string(updatePath) + ".sig"}));
}

TEST_F(SelfUpdate, LeftoverBackupMakesWayForTheCurrentBuild) {
    // The older backup is given up: after the update E.bk holds the build that was current until
    // now.
    test::writeFile(backup, "build before the current one");
    publish(newBuild);
    EXPECT_TRUE(checkUpdateAppWith(setup).updated);
    EXPECT_EQ(files(), (Files{newBuild, std::nullopt, currentBuild}));
}

TEST_F(SelfUpdate, AnswersThatAreNoUpdateLeaveEverythingAndSayNothing) {
    // Random bytes, so the gzip form still declares more than the threshold.
    const std::string bigBuild = test::noisyBytes(4000, 9);
    const struct {
        const char* what;
        std::string body;
        FakeDownloadServer::Answer answer;
    } cases[] = {
        {"1023 declared bytes", std::string(1023, 'b'), {}},
        {"status 404 with a long page", bigBuild, {404}},
        {"status 203", bigBuild, {203}},
        {"chunked, no declared length", bigBuild, {200, "", Delivery::Chunked}},
        {"gzip-encoded", bigBuild, {200, "", Delivery::Gzip}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        publish(c.body, c.answer);
        console.str("");
        test::LogCapture log;
        const UpdateCheckResult result = checkUpdateAppWith(setup);
        EXPECT_FALSE(result.updated);
        EXPECT_EQ(result.path, "");
        EXPECT_FALSE(result.failure) << "nothing newer is no failure";
        EXPECT_EQ(files(), untouched());
        EXPECT_TRUE(log.lines().empty());
        // Only the three path lines and the address.
        const std::string printed = console.str();
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 4);
    }
}

TEST_F(SelfUpdate, ExactlyTheThresholdIsAnUpdate) {
    // The threshold itself is accepted, so the comparison is inclusive.
    const std::string smallest = test::noisyBytes(updateThresholdBytes, 4);
    publish(smallest);
    EXPECT_TRUE(checkUpdateAppWith(setup).updated);
    EXPECT_EQ(files(), (Files{smallest, std::nullopt, currentBuild}));
}

TEST_F(SelfUpdate, UnsignedOrWronglySignedDownloadsAreDeleted) {
    std::string tampered = newBuild;
    tampered[100] ^= 1;
    const std::string sigPath = std::string(updatePath) + ".sig";
    const struct {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"tampered build", [&] { server.serve(updatePath, tampered); }},
        {"another publisher's key",
         [&] { setup.publicKeyHex = test::SigningKey().publicKeyHex(); }},
        {"no key built in", [&] { setup.publicKeyHex = ""; }},
        {"missing signature",
         [&] { server.serve(sigPath, FakeDownloadServer::Answer(404, "none")); }},
        {"truncated signature",
         [&] { server.serve(sigPath, publisher.sign(newBuild).substr(0, 63)); }},
        {"huge signature", [&] { server.serve(sigPath, test::noisyBytes(100000, 5)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        publish(newBuild);
        setup.publicKeyHex = publisher.publicKeyHex();
        c.arrange();
        test::LogCapture log;
        const UpdateCheckResult result = checkUpdateAppWith(setup);
        EXPECT_FALSE(result.updated);
        ASSERT_TRUE(result.failure);
        EXPECT_TRUE(result.failure->text.starts_with("the downloaded build was rejected: "))
            << result.failure->text;
        EXPECT_EQ(files(), untouched());
        const auto lines = log.levelsAndMessages();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("ERROR\t升级文件验证失败,已删除:")) << lines[0];
    }
}

TEST_F(SelfUpdate, RejectedDownloadLeavesAnOldBackupAlone) {
    test::writeFile(backup, "build before the current one");
    publish(newBuild);
    setup.publicKeyHex = test::SigningKey().publicKeyHex();
    EXPECT_FALSE(checkUpdateAppWith(setup).updated);
    // The old backup is deleted only after the new build has been verified, so a rejected download
    // does not cost the user that copy.
    EXPECT_EQ(files(), (Files{currentBuild, std::nullopt, "build before the current one"}));
}

TEST_F(SelfUpdate, FailedTransfersAreLoggedAndLeaveNoPartOfTheDownload) {
    const struct {
        const char* what;
        std::string address;
    } cases[] = {
        {"unreachable server",
         "http://127.0.0.1:" + std::to_string(test::unusedLocalPort()) + updatePath},
        {"body that ends early", server.url("/cut")},
    };
    server.serve("/cut", FakeDownloadServer::Answer(200, newBuild, Delivery::CutShort));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setup.updateAddress = c.address;
        test::LogCapture log;
        const UpdateCheckResult result = checkUpdateAppWith(setup);
        EXPECT_FALSE(result.updated);
        ASSERT_TRUE(result.failure);
        EXPECT_TRUE(result.failure->text.starts_with("GET ")) << result.failure->text;
        EXPECT_EQ(files(), untouched());
        const auto lines = log.levelsAndMessages();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("ERROR\tGET ")) << lines[0];
        EXPECT_EQ(lines[0], "ERROR\t" + result.failure->text);
    }
}

TEST_F(SelfUpdate, ALinkPlantedAtTheTemporaryNameIsNeitherWrittenThroughNorInstalled) {
    const test::LinkTargets targets(dir);
    for (const fs::path& target : {targets.victim, targets.unborn}) {
        SCOPED_TRACE(target.filename().string());
        test::writeFile(exe, currentBuild);
        fs::remove(backup);
        fs::create_symlink(target, tmp);
        publish(newBuild);
        EXPECT_TRUE(checkUpdateAppWith(setup).updated);
        EXPECT_EQ(files(), (Files{newBuild, std::nullopt, currentBuild}));
        EXPECT_FALSE(fs::is_symlink(exe));
    }
    targets.expectUntouched();
}

TEST_F(SelfUpdate, AStopEndsADownloadThatHangsAndChangesNothing) {
    // A head, then nothing: without the stop the check would wait for as long as it lasts.
    test::ScriptedServer hanging(
        {.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n", "part of it"},
         .waitForClose = true});
    setup.updateAddress = hanging.url(updatePath);
    std::stop_source stop;
    setup.stop = stop.get_token();
    std::jthread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop.request_stop();
    });
    test::LogCapture log;
    EXPECT_FALSE(checkUpdateAppWith(setup).updated);
    EXPECT_EQ(files(), untouched());
    EXPECT_EQ(log.levelsAndMessages(),
              std::vector<std::string>{"ERROR\tGET \"" + hanging.url(updatePath) + "\": stopped"});
}

TEST_F(SelfUpdate, MissingExecutablePathIsPrinted) {
    setup.executablePath = []() -> Result<fs::path> { return fail("readlink: no such file"); };
    publish(newBuild);
    const UpdateCheckResult result = checkUpdateAppWith(setup);
    EXPECT_FALSE(result.updated);
    EXPECT_EQ(result.failure, Error("readlink: no such file"));
    EXPECT_EQ(console.str(), "获取程序路径失败: readlink: no such file\n");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SelfUpdate, TemporaryFileThatCannotBeOpenedIsLogged) {
    fs::create_directory(tmp);
    test::writeFile(tmp / "keep", "x");
    publish(newBuild);
    test::LogCapture log;
    EXPECT_FALSE(checkUpdateAppWith(setup).updated);
    // The files are checked one by one because files() would try to read E.tmp, a directory here,
    // as a file.
    EXPECT_EQ(test::readFile(exe), currentBuild);
    EXPECT_FALSE(fs::exists(backup));
    ASSERT_EQ(log.levelsAndMessages().size(), 1u);
    EXPECT_TRUE(log.levelsAndMessages()[0].starts_with("ERROR\topen " + tmp.string()));
}

TEST_F(SelfUpdate, BackupThatCannotBeDeletedStopsTheSwap) {
    // A directory with an entry inside cannot be removed by a plain delete. The swap must then
    // stop before the executable is moved.
    fs::create_directory(backup);
    test::writeFile(backup / "keep", "x");
    publish(newBuild);
    EXPECT_FALSE(checkUpdateAppWith(setup).updated);
    EXPECT_EQ(test::readFile(exe), currentBuild);
    EXPECT_EQ(test::readFile(tmp), newBuild);  // verified, waits for the next check
    EXPECT_TRUE(fs::is_directory(backup));
    const std::string printed = console.str();
    EXPECT_NE(printed.find("remove " + backup.string() + ": "), std::string::npos);
    EXPECT_NE(printed.back(), '\n');  // the error's text with no line end
}

// Renames that fail on command; the rest go to the real one.
struct FailingRename {
    fs::path from, to;
    Outcome operator()(const fs::path& source, const fs::path& target) const {
        // Both ends must match, so a test can refuse one step and still let the rename that
        // restores the old build go through.
        if (source == from && target == to)
            return fail("rename refused");
        return platform::replaceFile(source, target);
    }
};

TEST_F(SelfUpdate, ExecutableThatCannotBeMovedAsideStaysInPlace) {
    setup.replaceFile = FailingRename{exe, backup};
    publish(newBuild);
    const UpdateCheckResult result = checkUpdateAppWith(setup);
    EXPECT_FALSE(result.updated);
    EXPECT_EQ(result.failure, Error("rename refused"));
    EXPECT_EQ(files(), (Files{currentBuild, newBuild, std::nullopt}));
    EXPECT_TRUE(console.str().ends_with("\nrename refused"));
}

TEST_F(SelfUpdate, NewBuildThatCannotTakeTheNameBringsThePreviousBuildBack) {
    // Refuses the second step. By then E has already become E.bk, so the update has to rename it
    // back, or no executable would be left under the program's name.
    setup.replaceFile = FailingRename{tmp, exe};
    publish(newBuild);
    EXPECT_FALSE(checkUpdateAppWith(setup).updated);
    // The missing backup shows that the old build was moved back and not copied.
    EXPECT_EQ(files(), (Files{currentBuild, newBuild, std::nullopt}));
    EXPECT_TRUE(console.str().ends_with("\nrename refused"));
}

// The program's own check asks the configured server for this version's update and, built
// without a signing key, takes nothing from it.
TEST(SelfUpdateAsBuilt, WithoutAKeyEveryUpdateIsRejected) {
    if (*build::updatePublicKeyHex != '\0')
        GTEST_SKIP() << "built with an update key";
    const auto self = platform::executablePath();
    ASSERT_TRUE(self.has_value());
    // The program to be updated is the running test binary itself, so its content is kept to prove
    // that it was not replaced.
    const std::string selfBefore = test::readFile(*self);
    FakeDownloadServer server;
    const std::string build = test::noisyBytes(4096, 11);
    server.serve(updatePath, build);
    server.serve(std::string(updatePath) + ".sig", test::SigningKey().sign(build));
    test::ScopedEnv env;
    // Only the base is overridden; the program appends the path for its own version, which the
    // check of the first request confirms.
    env.set("VORNA_UPDATE_BASE_URL", server.url(""));
    test::LogCapture log;

    const UpdateCheckResult result = checkUpdateApp("maintenance_tests");
    EXPECT_FALSE(result.updated);
    EXPECT_EQ(server.requests().front(), updatePath);
    EXPECT_TRUE(log.contains("升级文件验证失败,已删除:"));
    EXPECT_FALSE(fs::exists(self->string() + ".tmp"));
    EXPECT_FALSE(fs::exists(self->string() + ".bk"));
    EXPECT_EQ(test::readFile(*self), selfBefore);
}

// A build whose package manager updates it never asks the update server.
TEST(SelfUpdateAsBuilt, SwitchedOffAsksNothingAndFindsNoUpdate) {
    FakeDownloadServer server;
    server.serve(updatePath, test::noisyBytes(4096, 12));
    test::ScopedEnv env;
    env.set("VORNA_UPDATE_BASE_URL", server.url(""));
    test::ScopedProgramLayout layout({.files = FilesPlace::UserState, .selfUpdate = false});
    test::LogCapture log;

    const UpdateCheckResult result = checkUpdateApp("maintenance_tests");
    EXPECT_FALSE(result.updated);
    EXPECT_FALSE(result.failure);
    EXPECT_TRUE(result.path.empty());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(log.contains("self-update is off"));
}

}  // namespace
}  // namespace vorna
