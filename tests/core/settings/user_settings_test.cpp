// The settings file: defaults, the round trip, members of other versions, bad files.
#include "core/settings/user_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/settings/user_settings_writer.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

TEST(UserSettings, LiveInTheConfigFolderOfTheEnvironment) {
    test::ScopedEnv env;
    // HOME is set beside XDG_CONFIG_HOME from the start, so the first check also shows which of
    // the two wins. The later checks fall back to HOME plus .config.
    env.set("XDG_CONFIG_HOME", "/cfg").set("HOME", "/home/u");
    EXPECT_EQ(userSettingsPath(), fs::path("/cfg/vorna/settings.json"));
    env.unset("XDG_CONFIG_HOME");
    EXPECT_EQ(userSettingsPath(), fs::path("/home/u/.config/vorna/settings.json"));
    env.set("XDG_CONFIG_HOME", "relative");  // not an absolute path: ignored
    EXPECT_EQ(userSettingsPath(), fs::path("/home/u/.config/vorna/settings.json"));
}

// A missing file is a successful read, not an error: the caller gets a UserSettings with
// notifications on. The first write has to create the vorna folder, which TempDir does not hold
// yet.
TEST(UserSettings, AMissingFileGivesTheDefaultsAndAWriteMakesItsFolder) {
    TempDir dir;
    const fs::path file = dir / "vorna" / "settings.json";
    auto read = readUserSettings(file);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->notifications);

    // The value written is the opposite of the default, so reading it back proves that the file
    // was used.
    ASSERT_TRUE(writeUserSettings(file, UserSettings{.notifications = false}));
    read = readUserSettings(file);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->notifications);

    ASSERT_TRUE(writeUserSettings(file, UserSettings{.notifications = true}));
    EXPECT_TRUE(readUserSettings(file)->notifications);
    // After two writes the folder holds one entry, the settings file itself, so neither write
    // leaves a temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "vorna"), fs::directory_iterator()), 1);
}

TEST(UserSettings, TheWrittenFileIsTheUsersAlone) {
    TempDir dir;
    const fs::path file = dir / "settings.json";
    ASSERT_TRUE(writeUserSettings(file, UserSettings{.notifications = false}));
    // The mask drops bits outside perms::all. What remains must equal 0600 exactly, so any right
    // for group or others fails the check.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// writeUserSettings takes only the settings this build knows, so it has to merge them into the
// members already in the file. Nested values such as window must survive as well as flat ones.
TEST(UserSettings, KeepMembersOfOtherVersions) {
    TempDir dir;
    const fs::path file = dir / "settings.json";
    writeFile(file, R"({"autostart":true,"notifications":true,"window":{"x":3}})");
    ASSERT_TRUE(writeUserSettings(file, UserSettings{.notifications = false}));
    const std::string written = readFile(file);
    // The input has no space after its colons and the expected text has one: the members are kept
    // by value, while the file as a whole is laid out anew.
    EXPECT_NE(written.find("\"autostart\": true"), std::string::npos) << written;
    EXPECT_NE(written.find("\"x\": 3"), std::string::npos) << written;
    EXPECT_FALSE(readUserSettings(file)->notifications);
}

TEST(UserSettings, ABadFileIsAnErrorAndAWrongTypeKeepsTheDefault) {
    TempDir dir;
    const fs::path file = dir / "settings.json";
    // Cut-off JSON, an array, null and an empty file all fail, because the top level has to be a
    // complete object. An empty file is thus treated differently from a missing one, which gives
    // the defaults.
    for (const char* content : {"{\"notifications\":", "[true]", "null", ""}) {
        writeFile(file, content);
        EXPECT_FALSE(readUserSettings(file)) << content;
    }
    // The object itself is sound here, so the read succeeds and only the member with the wrong
    // type falls back to its default, true.
    writeFile(file, R"({"notifications":"no"})");
    auto read = readUserSettings(file);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->notifications);

    // A file that does not decode is replaced by a good one.
    writeFile(file, "{broken");
    ASSERT_TRUE(writeUserSettings(file, UserSettings{.notifications = false}));
    EXPECT_FALSE(readUserSettings(file)->notifications);
}

// A member of another version nested n levels deep (1: a flat array).
std::string nestedFile(size_t levels) {
    // For example, 2 levels give {"notifications":true,"other":[[]]}.
    return R"({"notifications":true,"other":)" + std::string(levels, '[') +
           std::string(levels, ']') + "}";
}

TEST(UserSettings, AFileThatWouldGrowWhenRewrittenIsKeptAsItIs) {
    TempDir dir;
    const fs::path file = dir / "settings.json";
    // Indented, 30,000 numbers of a flat array take more room than the next start reads.
    std::string wide = R"({"other":[)";
    // The first number has no comma before it, so the list takes 59,999 characters and the whole
    // file 60,011 bytes. That is below 65,536, so it is the rewritten form and not the input that
    // passes the limit.
    for (int i = 0; i < 30000; ++i)
        wide += i ? ",0" : "0";
    wide += "]}";
    const struct {
        const char* what;
        std::string content;
        std::string why;
    } refused[] = {
        // A 64 KiB file of nested brackets, which an indented rewrite made 2 GB.
        {"nested 32,700 levels", nestedFile(32700),
         "a member of another version nests deeper than 16 levels"},
        {"nested 17 levels", nestedFile(17),
         "a member of another version nests deeper than 16 levels"},
        {"wide", wide, "it would be larger than 65536 bytes"},
    };
    // Each refusal has to leave the old bytes untouched and no second file in the folder, so the
    // size and depth checks must come out before anything is replaced. The error names the file
    // and the reason, and its kind is TooLarge in both situations.
    for (const auto& file_ : refused) {
        SCOPED_TRACE(file_.what);
        writeFile(file, file_.content);
        const Outcome written = writeUserSettings(file, UserSettings{.notifications = false});
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().kind, ErrorKind::TooLarge);
        EXPECT_EQ(written.error().text,
                  "write " + file.string() + ": the file is kept as it is: " + file_.why);
        EXPECT_EQ(readFile(file), file_.content);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }

    // 16 levels are kept as they were.
    writeFile(file, nestedFile(16));
    // The depth limit is inclusive: 16 levels are written, while 17 were refused above. The size
    // bound shows that the indentation stays small at this depth.
    ASSERT_TRUE(writeUserSettings(file, UserSettings{.notifications = false}));
    EXPECT_FALSE(readUserSettings(file)->notifications);
    EXPECT_LT(fs::file_size(file), 2000u);
}

// The writer behind the tray's item, with the write it makes recorded.
class SettingsWriterTest : public ::testing::Test {
  protected:
    // The notifications value of each write attempt, in order, including the attempts that fail.
    std::vector<bool> writes;
    // While this is set, each write returns a copy of it; empty means that writes succeed.
    std::optional<Error> failure;
    // The callback reaches writes and failure through this. Both are declared before the writer,
    // so they are built before it and destroyed after it.
    UserSettingsWriter writer{"settings.json",
                              [this](const fs::path&, const UserSettings& settings) -> Outcome {
                                  // Recorded before the failure is returned, so a test can count
                                  // refused attempts too.
                                  writes.push_back(settings.notifications);
                                  if (failure)
                                      return std::unexpected(*failure);
                                  return {};
                              }};
    test::LogCapture log;
};

// An offer only stores a choice, and writeNewest takes the latest one. Offering false and then
// true therefore leads to a single write of true, and a call with no new offer writes nothing.
TEST_F(SettingsWriterTest, WritesTheNewestChoiceOnce) {
    writer.writeNewest();  // nothing chosen yet
    writer.offer(UserSettings{.notifications = false});
    writer.offer(UserSettings{.notifications = true});
    writer.writeNewest();
    writer.writeNewest();  // the worker of the first choice, late: nothing new
    EXPECT_EQ(writes, std::vector<bool>{true});
    writer.offer(UserSettings{.notifications = false});
    writer.writeNewest();
    EXPECT_EQ(writes, (std::vector<bool>{true, false}));
}

TEST_F(SettingsWriterTest, ARefusalIsLoggedOnceAndOtherFailuresEachTime) {
    // TooLarge is the kind that writeUserSettings gives when it keeps the file as it is. Repeating
    // the log line for each click would add nothing, but the write is still attempted each time.
    failure = Error("write settings.json: the file is kept as it is: ...", ErrorKind::TooLarge);
    for (const bool on : {false, true, false}) {
        writer.offer(UserSettings{.notifications = on});
        writer.writeNewest();
    }
    EXPECT_EQ(writes.size(), 3u);
    EXPECT_EQ(
        log.levelsAndMessages(),
        std::vector<std::string>{"ERROR\twrite settings.json: the file is kept as it is: ..."});

    failure = Error("create /cfg: Permission denied", ErrorKind::PermissionDenied);
    for (const bool on : {true, false}) {
        writer.offer(UserSettings{.notifications = on});
        writer.writeNewest();
    }
    // One line from the three refusals plus one for each of the two permission failures makes
    // three.
    EXPECT_EQ(log.levelsAndMessages().size(), 3u);
}

}  // namespace
}  // namespace vorna
