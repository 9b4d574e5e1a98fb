/*
 * Checks where the program keeps its log and its update backup under two layouts: the default one,
 * tied to the working directory, and the installed one, tied to the user's state folder and the
 * executable's folder. The path functions are asked directly for a given layout. The last test
 * instead puts the layout and the environment in place for the whole process and writes through
 * the real logger, so it covers the folder creation as well as the path.
 */
#include "core/layout/program_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "core/log/logger.h"
#include "log_test_support.h"
#include "platform/platform.h"
#include "support/scoped_env.h"
#include "support/scoped_layout.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

constexpr ProgramLayout kInstalled{.files = FilesPlace::UserState, .selfUpdate = false};

TEST(ProgramLayout, TheBuildFoldersProgramKeepsItsFilesInTheWorkingDirectory) {
    const ProgramLayout buildFolder;
    EXPECT_EQ(logFilePathFor(buildFolder), fs::path("./logs/log.log"));
    EXPECT_EQ(buildBackupFolderFor(buildFolder), fs::path("."));
    EXPECT_TRUE(buildFolder.selfUpdate);
}

struct StateHomeCase {
    const char* name;
    const char* stateHome;  // null: unset
    const char* expected;   // under HOME=/home/ada
};

class InstalledLogFile : public testing::TestWithParam<StateHomeCase> {};

TEST_P(InstalledLogFile, LivesInTheUsersStateFolder) {
    test::ScopedEnv env;
    env.set("HOME", "/home/ada");
    // Unset and empty are separate inputs: null removes the variable, "" leaves it defined without
    // a value. Both must fall back to the folder under HOME.
    if (GetParam().stateHome == nullptr) {
        env.unset("XDG_STATE_HOME");
    } else {
        env.set("XDG_STATE_HOME", GetParam().stateHome);
    }
    EXPECT_EQ(logFilePathFor(kInstalled), fs::path(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    StateHomes, InstalledLogFile,
    testing::Values(StateHomeCase{"Set", "/var/tmp/state", "/var/tmp/state/vorna/logs/log.log"},
                    StateHomeCase{"Unset", nullptr, "/home/ada/.local/state/vorna/logs/log.log"},
                    StateHomeCase{"Empty", "", "/home/ada/.local/state/vorna/logs/log.log"},
                    // A relative XDG folder counts as unset.
                    StateHomeCase{"Relative", "state",
                                  "/home/ada/.local/state/vorna/logs/log.log"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramLayout, TheInstalledProgramLooksForItsBackupBesideItsExecutable) {
    const auto self = platform::executablePath();
    ASSERT_TRUE(self.has_value());
    // The test runs from its build folder, which it may write.
    EXPECT_EQ(buildBackupFolderFor(kInstalled), self->parent_path());
}

TEST(ProgramLayout, TheInstalledLoggerWritesIntoAPrivateFolderItMakes) {
    test::TempDir dir;
    test::ScopedEnv env;
    env.set("XDG_STATE_HOME", (dir / "state").string());
    // The state folder and the layout must both be in place before getLogWriter() is called, so
    // that the log lands in the temporary folder.
    test::ScopedProgramLayout layout(kInstalled);

    const auto writer = getLogWriter();
    writer->writeLine("first line\n");
    writer->flush();

    EXPECT_EQ(readFile(dir / "state" / "vorna" / "logs" / "log.log"), "first line\n");
    // The comparison is exact, so a group or other permission bit fails it too.
    EXPECT_EQ(fs::status(dir / "state" / "vorna").permissions(), fs::perms(0700));
}

}  // namespace
}  // namespace vorna
