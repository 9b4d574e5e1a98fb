// The settings file: defaults, the round trip, members of other versions, bad files.
#include "core/settings/user_settings.h"

#include <gtest/gtest.h>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

// With both variables set, XDG_CONFIG_HOME wins over HOME. Unset or relative, it falls back to
// ".config" under HOME.
TEST(UserSettings, LiveInTheConfigFolderOfTheEnvironment) {
    test::ScopedEnv env;
    env.set("XDG_CONFIG_HOME", "/cfg").set("HOME", "/home/u");
    EXPECT_EQ(userSettingsPath(), fs::path("/cfg/vorna/settings.json"));
    env.unset("XDG_CONFIG_HOME");
    EXPECT_EQ(userSettingsPath(), fs::path("/home/u/.config/vorna/settings.json"));
    env.set("XDG_CONFIG_HOME", "relative");  // not an absolute path: ignored
    EXPECT_EQ(userSettingsPath(), fs::path("/home/u/.config/vorna/settings.json"));
}

TEST(UserSettings, AMissingFileGivesTheDefaultsAndAWriteMakesItsFolder) {
    TempDir dir;
    const fs::path file = dir / "vorna" / "settings.json";
    auto read = readUserSettings(file);
    // A missing file counts as a successful read, so the result must hold a value, unlike the
    // undecodable contents tested further down.
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->notifications);

    // The first write stores false because true is the default: reading false back proves that the
    // value came from the file.
    ASSERT_TRUE(writeUserSettings(file, UserSettings{.notifications = false}));
    read = readUserSettings(file);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->notifications);

    ASSERT_TRUE(writeUserSettings(file, UserSettings{.notifications = true}));
    EXPECT_TRUE(readUserSettings(file)->notifications);
    // After two writes the folder holds exactly one entry, so the second write replaced
    // settings.json and left no helper file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "vorna"), fs::directory_iterator()), 1);
}

TEST(UserSettings, TheWrittenFileIsTheUsersAlone) {
    TempDir dir;
    const fs::path file = dir / "settings.json";
    ASSERT_TRUE(writeUserSettings(file, UserSettings{.notifications = false}));
    // The mask drops bits outside the permission set, such as set-uid and sticky, leaving read and
    // write for the owner (0600) to compare.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(UserSettings, KeepMembersOfOtherVersions) {
    TempDir dir;
    const fs::path file = dir / "settings.json";
    writeFile(file, R"({"autostart":true,"notifications":true,"window":{"x":3}})");
    ASSERT_TRUE(writeUserSettings(file, UserSettings{.notifications = false}));
    const std::string written = readFile(file);
    // The input has no space after its colons but the expected text has one, so the document is
    // written out anew with its other members kept. A change of output formatting would break
    // these two checks.
    EXPECT_NE(written.find("\"autostart\": true"), std::string::npos) << written;
    EXPECT_NE(written.find("\"x\": 3"), std::string::npos) << written;
    EXPECT_FALSE(readUserSettings(file)->notifications);
}

TEST(UserSettings, ABadFileIsAnErrorAndAWrongTypeKeepsTheDefault) {
    TempDir dir;
    const fs::path file = dir / "settings.json";
    // A cut-off object, an array, a bare null and an empty file all fail to read: the top level
    // must be a complete JSON object.
    for (const char* content : {"{\"notifications\":", "[true]", "null", ""}) {
        writeFile(file, content);
        EXPECT_FALSE(readUserSettings(file)) << content;
    }
    // Here the object itself is valid and just the member has the wrong type. The text "no" is not
    // turned into false; the default true stays.
    writeFile(file, R"({"notifications":"no"})");
    auto read = readUserSettings(file);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->notifications);

    // A file that does not decode is replaced by a good one.
    writeFile(file, "{broken");
    ASSERT_TRUE(writeUserSettings(file, UserSettings{.notifications = false}));
    EXPECT_FALSE(readUserSettings(file)->notifications);
}

}  // namespace
}  // namespace vorna
