/*
 * Tests that appRestart() starts a program in that program's own folder and then exits with code
 * 0, or prints why the start failed and returns. Most calls pass a stream and an exit callback, so
 * the outcome can be read without ending the test process. The started program runs on its own, so
 * its marker file is the proof that it ran, and eventually() waits for it. The last test runs a
 * complete update with a real executable and a local server.
 */
#include "core/maintenance/app_restart.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <sstream>

#include "core/maintenance/self_update.h"
#include "maintenance_test_support.h"
#include "support/fake_download_server.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::eventually;

// A program that notes the directory it was started in.
fs::path writeMarkerScript(const fs::path& script, const fs::path& marker) {
    // The script writes to a .part file and renames it when done, so whoever sees the marker also
    // finds its full text. The quotes keep a path with blanks in one piece.
    test::writeFile(script, "#!/bin/sh\npwd > '" + marker.string() + ".part' && mv '" +
                                marker.string() + ".part' '" + marker.string() + "'\n");
    fs::permissions(script, fs::perms(0755));
    return script;
}

TEST(AppRestart, StartsTheFileInItsOwnDirectoryAndEndsWithCodeZero) {
    test::TempDir dir;
    // The blank in the name shows that the path reaches the new program unsplit.
    fs::create_directory(dir / "app dir");
    const fs::path marker = dir / "started-in";
    const fs::path program = writeMarkerScript(dir / "app dir" / "mirel", marker);
    std::ostringstream console;
    std::optional<int> exitCode;
    // exitCode stays empty unless the callback runs, so the check below also proves that the exit
    // was asked for.
    appRestart(program.string(), 0, console, [&](int code) { exitCode = code; });

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(console.str(), "程序已重新启动\n");
    ASSERT_TRUE(eventually([&] { return fs::exists(marker); }));
    EXPECT_EQ(test::readFile(marker), (dir / "app dir").string() + "\n");
}

TEST(AppRestart, FailedStartIsPrintedAndTheProgramCarriesOn) {
    test::TempDir dir;
    test::writeFile(dir / "not-executable", "#!/bin/sh\n");
    fs::permissions(dir / "not-executable", fs::perms(0644));
    // Two ways for a start to fail: no such file, and a file with mode 0644 that may not be
    // executed.
    for (const fs::path& program : {dir / "missing", dir / "not-executable"}) {
        SCOPED_TRACE(program.string());
        std::ostringstream console;
        bool exited = false;
        appRestart(program.string(), 0, console, [&](int) { exited = true; });
        EXPECT_FALSE(exited);
        EXPECT_TRUE(console.str().starts_with("重新启动程序失败: ")) << console.str();
        EXPECT_NE(console.str().find(program.string()), std::string::npos);
        EXPECT_TRUE(console.str().ends_with("\n"));
    }
}

TEST(AppRestartDeathTest, EndsTheProcessWithCodeZero) {
    test::TempDir dir;
    const fs::path program = dir / "mirel";
    test::writeFile(program, "#!/bin/sh\nexit 0\n");
    fs::permissions(program, fs::perms(0755));
    // The statement runs in a child process, so the real exit ends only that child. With no
    // callback given, this covers the default way out.
    EXPECT_EXIT(appRestart(program.string(), 0), ::testing::ExitedWithCode(0), "");
}

// The whole cycle with a real executable: a copy of the stand-in program updates itself from
// the fake server, restarts, and the new build removes the old one's backup.
TEST(SelfUpdateCycle, RunningExecutableIsReplacedRestartedAndItsBackupCleanedUp) {
    test::TempDir dir;
    fs::create_directory(dir / "app");
    fs::create_directory(dir / "elsewhere");
    const fs::path exe = dir / "app" / "mirel";
    fs::copy_file(VORNA_UPDATE_STAND_IN, exe);
    fs::permissions(exe, fs::perms(0755));
    const std::string currentBuild = test::readFile(exe);
    // The added bytes make the new build differ from the old one, yet it still runs, because the
    // loader ignores what follows the executable's own contents.
    const std::string newBuild = currentBuild + "\nnew build\n";

    test::SigningKey publisher;
    test::FakeDownloadServer server;
    const std::string path = "/tmp/file/mirel.exe.v0.2.2_to_Lastest";
    server.serve(path, newBuild);
    // The signature is served under the same path with .sig added and covers the new build's
    // bytes; the public key goes to the program as its second argument.
    server.serve(path + ".sig", publisher.sign(newBuild));

    const fs::path output = dir / "console.txt";
    // The program is started from another folder, so a marker in "app" shows that the restart went
    // by the executable's place and not by the caller's working directory.
    const std::string command = "cd '" + (dir / "elsewhere").string() + "' && '" + exe.string() +
                                "' '" + server.url(path) + "' " + publisher.publicKeyHex() +
                                " > '" + output.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    // system() returns a wait status, not an exit code, so WIFEXITED must hold before WEXITSTATUS
    // means anything.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << test::readFile(output);

    const fs::path marker = dir / "app" / "restarted.txt";
    // The command can return before the restarted program has done its work, hence the wait.
    ASSERT_TRUE(eventually([&] { return fs::exists(marker); })) << test::readFile(output);
    EXPECT_EQ(test::readFile(marker), (dir / "app").string() + "\n");
    EXPECT_EQ(test::readFile(exe), newBuild);
    EXPECT_FALSE(fs::exists(dir / "app" / "mirel.tmp"));
    EXPECT_FALSE(fs::exists(dir / "app" / "mirel.bk"));

    // Both runs print to the same file: the old build reports its path and the restart, and the
    // new one reports the deleted backup.
    const std::string printed = test::readFile(output);
    EXPECT_NE(printed.find("程序路径: " + exe.string() + "\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("程序名称: mirel\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("程序已重新启动\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("成功删除文件 mirel.bk\n"), std::string::npos) << printed;
}

}  // namespace
}  // namespace vorna
