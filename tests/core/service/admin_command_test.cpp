// What reaches a command run with the administrator's rights, and the command the user is
// shown to run by hand: a service home that is not a plain absolute path never reaches pkexec,
// and the by-hand command copies the file it names however odd its name is.
#include <gtest/gtest.h>

#include "fake_programs.h"
#include "platform/admin_install.h"
#include "platform/platform.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeScript;

class AdminCommand : public ::testing::Test {
  protected:
    test::TempDir dir;
    fs::path bin = dir / "bin";
    fs::path arguments = dir / "arguments";
    test::ScopedEnv env;

    // name on PATH records its arguments, one a line, and ends with status.
    void recordingProgram(const std::string& name, int status) {
        writeScript(bin, name,
                    "printf '%s\\n' \"$@\" >> '" + arguments.string() + "'\nexit " +
                        std::to_string(status) + "\n");
    }

    void SetUp() override {
        const char* path = std::getenv("PATH");
        env.set("PATH", bin.string() + ":" + (path == nullptr ? "/usr/bin:/bin" : path));
        recordingProgram("pkexec", 1);
    }
};

// Paths that could read as an option, lead out of their folder or hide what they are.
const struct {
    const char* what;
    std::string path;
    std::string shown;  // as the refusal names it
} unplainPaths[] = {
    {"an option", "-t/tmp/elsewhere", "-t/tmp/elsewhere"},
    {"relative", "zerotier-one", "zerotier-one"},
    {"a way up", "/var/lib/zerotier-one/../../etc", "/var/lib/zerotier-one/../../etc"},
    {"a dot", "/var/lib/./zerotier-one", "/var/lib/./zerotier-one"},
    {"a line break", "/var/lib/zerotier-one\n/etc", "/var/lib/zerotier-one\\n/etc"},
    {"an escape", "/var/lib/\x1b[2Jzerotier-one", "/var/lib/\\x1b[2Jzerotier-one"},
};

TEST_F(AdminCommand, AnInstallToAPathThatIsNotPlainRunsNothing) {
    for (const auto& unplain : unplainPaths) {
        SCOPED_TRACE(unplain.what);
        const fs::path target = fs::path(unplain.path) / "planet";
        const platform::AdminInstallResult installed =
            platform::installAsAdministrator("content", target);
        EXPECT_FALSE(installed.refused);
        ASSERT_TRUE(installed.error);
        EXPECT_EQ(installed.error->text, "the place to install it \"" + unplain.shown +
                                             "/planet\" is not an absolute, normalised path");
    }
    EXPECT_FALSE(fs::exists(arguments));
}

// The administrator's side is given the bytes, never a path of the user's to open: a file there
// could be swapped for a link to a secret between the check and the install.
TEST_F(AdminCommand, TheInstallReadsTheContentFromItsStandardInputAndNoPathOfTheUsers) {
    writeScript(bin, "pkexec",
                "printf '%s\\n' \"$@\" > '" + arguments.string() + "'\ncat > '" +
                    (dir / "received").string() + "'\n");
    const fs::path target = dir / "home" / "planet";
    const platform::AdminInstallResult installed =
        platform::installAsAdministrator(std::string_view("pl\0anet", 7), target);
    EXPECT_FALSE(installed.refused);
    EXPECT_FALSE(installed.error) << installed.error->text;
    const std::string recorded = readFile(arguments);
    const std::string install = recorded.substr(0, recorded.find('\n'));
    EXPECT_EQ(recorded, install + "\n-m\n0644\n-T\n--\n/dev/stdin\n" + target.string() + "\n");
    EXPECT_EQ(readFile(dir / "received"), std::string("pl\0anet", 7));
}

TEST_F(AdminCommand, TheTokenIsNotReadFromAHomeThatIsNotPlain) {
    for (const auto& unplain : unplainPaths) {
        SCOPED_TRACE(unplain.what);
        const platform::AdminTokenRead read =
            platform::readServiceTokenAsAdministrator(unplain.path);
        EXPECT_EQ(read.ending, platform::AdminTokenRead::Ending::Failed);
        EXPECT_EQ(read.reason,
                  "the service home \"" + unplain.shown + "\" is not an absolute, normalised path");
    }
    EXPECT_FALSE(fs::exists(arguments));
}

TEST_F(AdminCommand, TheByHandCommandCopiesTheFileItNamesWhateverItsName) {
    // sudo stands in for the first step; its failure ends the line there.
    recordingProgram("sudo", 1);
    env.set("HOME", (dir / "user").string());
    for (const std::string home :
         {"/var/lib/zerotier-one", "/srv/zero tier", "/srv/it's", "/srv/$(touch owned)",
          "/srv/`touch owned`;touch owned", "/srv/a\"b\\c", "/srv/new\nline", "-rf"}) {
        SCOPED_TRACE(home);
        fs::remove(arguments);
        const std::string command = platform::manualTokenCopyCommand(home);
        const int status = std::system(("cd '" + dir.path().string() + "' && " + command).c_str());
        EXPECT_NE(status, 0);
        EXPECT_EQ(readFile(arguments), "cp\n--\n" + home + "/authtoken.secret\n" +
                                           (dir / "user").string() + "/.zeroTierOneAuthToken\n");
        EXPECT_FALSE(fs::exists(dir / "owned"));
    }
    EXPECT_EQ(
        platform::manualTokenCopyCommand("/var/lib/zerotier-one")
            .rfind("sudo cp -- /var/lib/zerotier-one/authtoken.secret ~/.zeroTierOneAuthToken", 0),
        0u);
}

}  // namespace
}  // namespace vorna
