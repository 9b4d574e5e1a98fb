#include "core/service/config_loading.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/build_settings.h"
#include "core/json/console_json.h"
#include "core/service/context.h"
#include "core/service/record_fields.h"
#include "platform/platform.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::writeFile;
using testing::ElementsAre;
using testing::HasSubstr;

void resetServiceState() {
    ztCtrlInfo.reset();
    ztConfig = SZtConfig{};
    ztSaves.clear();
}

// The adjacent literals join into one JSON document. Its port 9993, the relay flag and the
// interval 500 all differ from a default SZtConfig, so finding them in ztConfig proves that the
// file was decoded.
constexpr const char* localConf =
    R"({"physical":{"10.0.0.0/8":{"blacklist":true}},"settings":{"primaryPort":9993,)"
    R"("allowTcpFallbackRelay":true,"policies":{"rapid-active-backup":{"failoverInterval":500}}}})";

struct ConfigLoadingTest : testing::Test {
    // Members are destroyed in reverse order, so the directory outlives the environment object
    // whose variables point into it.
    test::TempDir dir;
    test::ScopedEnv env;
    test::LogCapture log;

    fs::path home() const { return dir.path() / "service"; }
    // APPDATA is set to the Roaming folder, yet the file is expected in its sibling Local: the
    // loader has to step from AppData/Roaming over to AppData/Local/ZeroTier.
    fs::path savedFile() const {
        return dir.path() / "AppData" / "Local" / "ZeroTier" / "saved_networks.json";
    }
    fs::path userHome() const { return dir.path() / "user"; }

    ConfigLoadingTest() {
        env.set("VORNA_SERVICE_HOME", home().string());
        env.set("APPDATA", (dir.path() / "AppData" / "Roaming").string());
        env.set("HOME", userHome().string());
        env.set("LOCALAPPDATA", userHome().string());  // where Windows keeps the token copy
        env.unset("XDG_DATA_HOME");
        fs::create_directories(home());
        fs::create_directories(userHome());
        resetServiceState();
    }
    ~ConfigLoadingTest() override { resetServiceState(); }

    void writeAllServiceFiles() {
        writeFile(home() / "authtoken.secret", "token-from-service");
        writeFile(home() / "zerotier-one.port", "9993");
        writeFile(home() / "identity.public", "0460938977:0:ab61");
        writeFile(home() / "local.conf", localConf);
    }

    // Runs f with standard output captured and returns what it printed.
    template <class F>
    std::string printedBy(F f) {
        // GoogleTest allows one capture of standard output at a time, so calls of printedBy must
        // not be nested, and f must not throw, or the capture stays open.
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(ConfigLoadingTest, AllFilesReadableFillsTheContextAndReportsNoError) {
    writeAllServiceFiles();
    writeFile(savedFile(),
              R"({"8056c2e21c000001":{"id":"8056c2e21c000001","name":"lab","settings":"{}"}})");

    ConfigLoadResult result;
    // printedBy drops whatever f returns, so the lambda hands the result out through a captured
    // variable.
    const std::string printed = printedBy([&] { result = ztLoadCfg(); });

    EXPECT_FALSE(result.error.has_value());
    // The heading and the closing line are there even when nothing failed. Callers must look at
    // error, not at whether message is empty.
    EXPECT_EQ(result.message, "Error加载失败:\n\n请确认One已正确安装!!!\r\n");
    EXPECT_EQ(ztCtrlInfo.token(), "token-from-service");
    EXPECT_EQ(ztCtrlInfo.BaseURL, "http://127.0.0.1:9993");
    EXPECT_EQ(ztConfig.Settings.PrimaryPort, 9993);
    EXPECT_TRUE(ztConfig.Settings.AllowTcpFallbackRelay);
    EXPECT_EQ(ztConfig.Settings.Policies.RapidActiveBackup.FailoverInterval, 500);
    EXPECT_THAT(ztSaves, ElementsAre(SZtSave{"8056c2e21c000001", "lab", "{}"}));
    // Loading prints the key of a saved network followed by a line feed, hence the captures around
    // the loading calls in these tests.
    EXPECT_EQ(printed, "8056c2e21c000001\n");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ConfigLoadingTest, EveryFileIsTriedAndEachFailureNamedInOrder) {
    ConfigLoadResult result;
    printedBy([&] { result = ztLoadCfg(); });

    ASSERT_TRUE(result.error.has_value());
    // Although five files failed, the error returned is the one for the token file.
    EXPECT_THAT(result.error->text, HasSubstr((home() / "authtoken.secret").string()));
    // The order is fixed: saved networks, identity, local.conf, port, token. A caller that shows
    // this text relies on one E: line per failed file, ended by a carriage return and line feed.
    EXPECT_EQ(result.message,
              "Error加载失败:\n\nE:saved_networks.json\r\nE:identity.public\r\nE:local.conf\r\n"
              "E:zerotier-one.port\r\nE:authtoken.secret\r\n请确认One已正确安装!!!\r\n");
    EXPECT_EQ(ztCtrlInfo.token(), build::fallbackToken);
    EXPECT_EQ(ztCtrlInfo.BaseURL, "http://127.0.0.1:9993");
    EXPECT_EQ(ztConfig, SZtConfig{});
    EXPECT_TRUE(ztSaves.empty());
    // Only the saved-networks file's failure is logged, as its error text alone.
    const auto lines = log.levelsAndMessages();
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. The system's own wording after the colon is left open.
    EXPECT_EQ(lines[0].rfind("ERROR\tstat " + savedFile().string() + ": ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].find('\n'), std::string::npos);
}

// With the other four files in place the token's line stands alone, and the port file still sets
// BaseURL: one failure does not hold back the other values.
TEST_F(ConfigLoadingTest, OnlyTheTokenMissingIsTheOnlyErrorAndTheOnlyLine) {
    writeAllServiceFiles();
    writeFile(savedFile(), "{}");
    fs::remove(home() / "authtoken.secret");

    const ConfigLoadResult result = ztLoadCfg();
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.message, "Error加载失败:\n\nE:authtoken.secret\r\n请确认One已正确安装!!!\r\n");
    // A missing token file is told apart from a refused one without reading the text.
    EXPECT_EQ(result.error->kind, ErrorKind::FileNotFound);
    EXPECT_EQ(ztCtrlInfo.token(), build::fallbackToken);
    EXPECT_EQ(ztCtrlInfo.BaseURL, "http://127.0.0.1:9993");
}

TEST_F(ConfigLoadingTest, AnUnreadableServiceTokenFallsBackToTheUsersCopy) {
    writeAllServiceFiles();
    writeFile(savedFile(), "{}");
    fs::remove(home() / "authtoken.secret");
    const fs::path copy = *platform::userTokenCopyPath();
    ASSERT_EQ(copy.string().rfind(userHome().string(), 0), 0u) << copy;  // this test's own
    writeFile(copy, "token-copy");

    const ConfigLoadResult result = ztLoadCfg();
    EXPECT_FALSE(result.error.has_value());
    EXPECT_EQ(result.message, "Error加载失败:\n\n请确认One已正确安装!!!\r\n");
    EXPECT_EQ(ztCtrlInfo.token(), "token-copy");

    // The service's own file wins when it can be read.
    resetServiceState();
    writeFile(home() / "authtoken.secret", "token-from-service");
    EXPECT_TRUE(ztLoadAuth(home() / "authtoken.secret").has_value());
    EXPECT_EQ(ztCtrlInfo.token(), "token-from-service");

    // Both unreadable: the error is the service file's, and the copy is not mentioned.
    resetServiceState();
    fs::remove(copy);
    const auto missing = ztLoadAuth(home() / "nothing-here");
    ASSERT_FALSE(missing.has_value());
    EXPECT_THAT(missing.error().text, HasSubstr((home() / "nothing-here").string()));
    EXPECT_THAT(missing.error().text, testing::Not(HasSubstr(copy.string())));
}

TEST_F(ConfigLoadingTest, TokenAndPortLoseTheWhiteSpaceAroundThem) {
    // The trimming covers space, tab, carriage return, line feed, vertical tab and form feed at
    // both ends. In the second row "\r\n 9994 \v\f" becomes 9994, and the punctuation -_.~ inside
    // the token survives. The last row has the highest port accepted.
    const struct {
        const char* token;
        const char* port;
        const char* wantToken;
        const char* wantURL;
    } cases[] = {
        {"abc\n", "9993\n", "abc", "http://127.0.0.1:9993"},
        {" \t0123456789abcdefXYZ-_.~ \r\n", "\r\n 9994 \v\f", "0123456789abcdefXYZ-_.~",
         "http://127.0.0.1:9994"},
        {"t", "65535", "t", "http://127.0.0.1:65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        // Without a reset in each round, a loader that stored nothing could pass on the value left
        // by the round before.
        resetServiceState();
        writeFile(home() / "authtoken.secret", c.token);
        writeFile(home() / "zerotier-one.port", c.port);
        EXPECT_TRUE(ztLoadAuth(home() / "authtoken.secret").has_value());
        EXPECT_TRUE(ztLoadPort(home() / "zerotier-one.port").has_value());
        EXPECT_EQ(ztCtrlInfo.token(), c.wantToken);
        EXPECT_EQ(ztCtrlInfo.BaseURL, c.wantURL);
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ConfigLoadingTest, ImplausibleTokensAndPortsAreRefusedAndNeverShown) {
    // A token is refused whole: the previous value stays and the error does not quote it.
    for (const std::string token : {"", " \n", "hush\x01part", "hush\npart", "hushé", "hush part",
                                    "hush&x=1", "hush#part", "hush/../x"}) {
        // PrintToString escapes control characters, so a failing round can be recognised in the
        // output.
        SCOPED_TRACE(testing::PrintToString(token));
        resetServiceState();
        writeFile(home() / "authtoken.secret", token);
        const auto loaded = ztLoadAuth(home() / "authtoken.secret");
        ASSERT_FALSE(loaded.has_value());
        EXPECT_THAT(loaded.error().text, HasSubstr((home() / "authtoken.secret").string()));
        // The tokens that are not blank all contain "hush", so one search shows whether any part
        // of the refused content got into the error.
        EXPECT_THAT(loaded.error().text, testing::Not(HasSubstr("hush")));
        EXPECT_EQ(ztCtrlInfo.token(), build::fallbackToken);
    }
    // The values 0 and 65536 lie just outside the accepted range of 1 to 65535. Signs, inner
    // spaces, letters and bytes outside ASCII are refused too, so "+80" does not count as 80.
    for (const char* port :
         {"", "\n", "99a3", "0", "65536", "99999", "1 2", "-1", "+80", "80@x", "\xd9\xa1"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(port)));
        resetServiceState();
        writeFile(home() / "zerotier-one.port", port);
        const auto loaded = ztLoadPort(home() / "zerotier-one.port");
        ASSERT_FALSE(loaded.has_value());
        EXPECT_THAT(loaded.error().text, HasSubstr((home() / "zerotier-one.port").string()));
        EXPECT_EQ(ztCtrlInfo.BaseURL, "http://127.0.0.1:9993");
    }
    // A directory cannot be read: the values stay.
    resetServiceState();
    fs::create_directories(home() / "dir.port");
    EXPECT_FALSE(ztLoadPort(home() / "dir.port").has_value());
    EXPECT_EQ(ztCtrlInfo.BaseURL, "http://127.0.0.1:9993");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ConfigLoadingTest, FilesThatAreNotRegularOrTooLargeAreRefusedWithoutWaitingOrFilling) {
    writeAllServiceFiles();
    // A pipe nobody writes to would block a plain read forever; a link to /dev/zero never ends.
    fs::create_directories(savedFile().parent_path());
    ASSERT_TRUE(test::makeNamedPipe(savedFile()));
    fs::remove(home() / "authtoken.secret");
    fs::create_symlink("/dev/zero", home() / "authtoken.secret");
    fs::remove(home() / "identity.public");
    ASSERT_TRUE(test::makeNamedPipe(home() / "identity.public"));
    // That is 65537 bytes, one more than 64 KiB.
    writeFile(home() / "zerotier-one.port", std::string(64 * 1024 + 1, '9'));

    ConfigLoadResult result;
    printedBy([&] { result = ztLoadCfg(); });
    // local.conf is the one file left intact, so it is the one without a line.
    EXPECT_EQ(result.message,
              "Error加载失败:\n\nE:saved_networks.json\r\nE:identity.public\r\n"
              "E:zerotier-one.port\r\nE:authtoken.secret\r\n请确认One已正确安装!!!\r\n");
    ASSERT_TRUE(result.error.has_value());
    // The path is a symbolic link, but the text speaks of a device: the check looks at what the
    // link leads to.
    EXPECT_EQ(result.error->text, "read " + (home() / "authtoken.secret").string() +
                                      ": is a device, not a regular file");
    EXPECT_EQ(log.levelsAndMessages(),
              std::vector<std::string>{"ERROR\tread " + savedFile().string() +
                                       ": is a named pipe, not a regular file"});
    EXPECT_EQ(ztCtrlInfo.token(), build::fallbackToken);
    EXPECT_EQ(ztCtrlInfo.BaseURL, "http://127.0.0.1:9993");
    EXPECT_EQ(ztConfig.Settings.PrimaryPort, 9993);  // local.conf was fine
}

TEST_F(ConfigLoadingTest, LoadingRemovesOnlyOurOwnStaleTemporaryFiles) {
    writeFile(savedFile(), "{}");
    const fs::path folder = savedFile().parent_path();
    // Files count as leftovers when the name is the target's name, a dot, sixteen lower-case
    // hexadecimal digits and .tmp, and when they are old enough. These two satisfy both
    // conditions.
    const std::vector<std::string> stale = {"saved_networks.json.0123456789abcdef.tmp",
                                            "saved_networks.json.fedcba9876543210.tmp"};
    const std::vector<std::string> kept = {
        "saved_networks.json.00000000000000ff.tmp",  // written a moment ago
        "saved_networks.json.0123456789ABCDEF.tmp",  // not a name we make
        "saved_networks.json.0123.tmp",
        "other.json.0123456789abcdef.tmp",
        "saved_networks.json.0123456789abcdef.tmp.keep",
    };
    // Two minutes is old enough and a moment ago is not; where the limit lies between them is not
    // fixed here.
    const auto twoMinutesAgo = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    for (const auto& name : stale) {
        writeFile(folder / name, "{\"half");
        fs::last_write_time(folder / name, twoMinutesAgo);
    }
    for (const auto& name : kept) {
        writeFile(folder / name, "x");
        // The first name has the right form and is kept for its fresh time alone, so it must stay
        // first in the list. The others are aged, which leaves their names as the only reason to
        // keep them.
        if (name != kept.front())
            fs::last_write_time(folder / name, twoMinutesAgo);
    }
    // A folder of that name is not a file of ours either.
    fs::create_directory(folder / "saved_networks.json.aaaaaaaaaaaaaaaa.tmp");
    fs::last_write_time(folder / "saved_networks.json.aaaaaaaaaaaaaaaa.tmp", twoMinutesAgo);

    // The clean-up is a side effect of loading the saved networks; there is no separate call for
    // it.
    printedBy([] { EXPECT_TRUE(ztLoadJson("saved_networks.json").has_value()); });
    for (const auto& name : stale)
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_TRUE(fs::is_directory(folder / "saved_networks.json.aaaaaaaaaaaaaaaa.tmp"));
}

TEST_F(ConfigLoadingTest, LocalSettingsChangeOnlyWhenReadAndDecoded) {
    writeFile(home() / "local.conf", localConf);
    ASSERT_TRUE(ztLoadLocal(home() / "local.conf").has_value());
    const SZtConfig loaded = ztConfig;
    EXPECT_EQ(loaded.Settings.PrimaryPort, 9993);

    for (const char* bad :
         {R"({"settings":{"primaryPort":"9993"}})", R"({"settings":{"primaryPort":1.5}})",
          "not json", "", "[]", R"({"settings":{}} {})"}) {
        writeFile(home() / "local.conf", bad);
        EXPECT_FALSE(ztLoadLocal(home() / "local.conf").has_value()) << bad;
        EXPECT_EQ(ztConfig, loaded) << bad;
    }
    // Each file that is there but does not decode is logged, by its name; a missing one, which
    // the service runs without, is not.
    const auto lines = log.levelsAndMessages();
    ASSERT_EQ(lines.size(), 6u);
    for (const std::string& line : lines)
        EXPECT_TRUE(line.starts_with("ERROR\tread " + (home() / "local.conf").string() + ": json"))
            << line;
    EXPECT_FALSE(ztLoadLocal(home() / "missing.conf").has_value());
    EXPECT_EQ(ztConfig, loaded);
    EXPECT_EQ(log.lines().size(), 6u);
}

TEST_F(ConfigLoadingTest, MissingLocalSettingsPrintAsAZeroRecordWithoutALineFeed) {
    writeAllServiceFiles();
    // A file holding null loads as no networks and is not a failure, so local.conf is the only
    // file that fails.
    writeFile(savedFile(), "null");
    fs::remove(home() / "local.conf");

    const ConfigLoadResult result = ztLoadCfg();
    // The message names local.conf while error stays empty, because the token was loaded. A check
    // of error alone does not notice this failure.
    EXPECT_FALSE(result.error.has_value());
    EXPECT_THAT(result.message, HasSubstr("E:local.conf\r\n"));
    const std::string printed = printedBy([] { struct2jsonStr(ztConfig, true); });
    EXPECT_EQ(printed,
              "{\n\t\"settings\": {\n\t\t\"defaultBondingPolicy\": \"\",\n\t\t\"primaryPort\": 0,\n"
              "\t\t\"allowTcpFallbackRelay\": false,\n\t\t\"policies\": {\n"
              "\t\t\t\"rapid-active-backup\": {\n\t\t\t\t\"basePolicy\": \"\",\n"
              "\t\t\t\t\"failoverInterval\": 0\n\t\t\t}\n\t\t}\n\t}\n}");
}

TEST_F(ConfigLoadingTest, SavedNetworksKeepBadEntriesAndLetTheLaterDuplicateWin) {
    // The key b0000000000000b comes twice, and its second entry has no settings. The expected
    // record has empty settings, not the first entry's "{}": the later entry replaces the earlier
    // one whole, without merging.
    writeFile(
        savedFile(),
        R"({"b0000000000000b":{"id":"b0000000000000b","name":"first","settings":"{}"},)"
        R"("a00000000000000a":{"id":"a00000000000000a","name":"中文","settings":"{\"id\":1}",)"
        R"("extra":[1,2]},)"
        R"("n":5,)"
        R"("p":{"id":7,"name":"partly"},)"
        R"("e":{},)"
        R"("z":null,)"
        R"("b0000000000000b":{"id":"b0000000000000b","name":"second"}})");
    Outcome loaded;
    const std::string printed = printedBy([&] { loaded = ztLoadJson("saved_networks.json"); });
    ASSERT_TRUE(loaded.has_value());

    std::vector<std::string> keys;
    // Cuts the output at its line feeds. For "n\np\n" the rounds take "n" from 0 and "p" from 2,
    // and the search from 4 finds nothing and ends the loop.
    for (size_t start = 0, end; (end = printed.find('\n', start)) != std::string::npos;
         start = end + 1) {
        keys.push_back(printed.substr(start, end - start));
    }
    EXPECT_THAT(keys, testing::UnorderedElementsAre("b0000000000000b", "a00000000000000a", "n", "p",
                                                    "e", "z"));
    // Six distinct keys give six records. "n", "e" and "z" become blank ones, while "p" loses its
    // numeric id but keeps its name. The comparison ignores order, so none is promised.
    EXPECT_THAT(ztSaves, testing::UnorderedElementsAre(
                             SZtSave{"b0000000000000b", "second", ""},
                             SZtSave{"a00000000000000a", "中文", R"({"id":1})"}, SZtSave{},
                             SZtSave{"", "partly", ""}, SZtSave{}, SZtSave{}));
    const auto errors = log.levelsAndMessages();
    // An empty object and null are accepted silently; a wrong kind of value is logged, yet the
    // load as a whole still succeeds.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors,
                testing::UnorderedElementsAre(
                    "ERROR\tjson: saved network \"n\": the value is a number, want an object",
                    "ERROR\tjson: saved network \"p\": \"id\" is a number, want text"));
}

TEST_F(ConfigLoadingTest, SavedNetworkKeysReachTheConsoleWithoutTheirControlCharacters) {
    // A terminal's title sequence and a bell, in the key of a bad entry that is logged too.
    writeFile(savedFile(), R"({"\u001b]0;owned\u0007\"x":5})");
    const std::string printed = printedBy([] { (void)ztLoadJson("saved_networks.json"); });
    EXPECT_EQ(printed, "\\x1b]0;owned\\x07\"x\n");
    EXPECT_THAT(
        log.levelsAndMessages(),
        ElementsAre("ERROR\tjson: saved network \"\\x1b]0;owned\\x07\\x22x\": the value is a "
                    "number, want an object"));
}

TEST_F(ConfigLoadingTest, SavedNetworksFilesThatAreNotAnObjectAreLoggedAndLoadNothing) {
    const struct {
        const char* content;
        bool ok;
    } cases[] = {
        {"null", true}, {" null\n", true}, {"", false},      {"\xEF\xBB\xBF{}", false},
        {"[]", false},  {"\"x\"", false},  {"{} {}", false}, {"{\"a\":", false},
    };
    for (const auto& c : cases) {
        // A capture made anew in each round lets the count below cover this round's file alone.
        test::LogCapture capture;
        ztSaves.clear();
        writeFile(savedFile(), c.content);
        Outcome loaded;
        const std::string printed = printedBy([&] { loaded = ztLoadJson("saved_networks.json"); });
        EXPECT_EQ(loaded.has_value(), c.ok) << c.content;
        EXPECT_TRUE(ztSaves.empty()) << c.content;
        EXPECT_EQ(printed, "") << c.content;
        if (!c.ok) {
            ASSERT_EQ(capture.levelsAndMessages().size(), 1u) << c.content;
            // The failure is both logged and returned, with the same text.
            EXPECT_EQ(capture.levelsAndMessages()[0], "ERROR\t" + loaded.error().text);
        } else {
            EXPECT_TRUE(capture.lines().empty());
        }
    }
}

TEST_F(ConfigLoadingTest, SavedNetworksLiveUnderTheDataHomeWhenAppDataIsNotSet) {
    env.unset("APPDATA");
    env.set("XDG_DATA_HOME", (dir.path() / "xdg").string());
    writeFile(dir.path() / "xdg" / "ZeroTier" / "saved_networks.json", R"({"x":{"id":"x"}})");
    printedBy([] { EXPECT_TRUE(ztLoadJson("saved_networks.json").has_value()); });
    EXPECT_THAT(ztSaves, ElementsAre(SZtSave{"x", "", ""}));

    ztSaves.clear();
    // An empty APPDATA counts as not set. With XDG_DATA_HOME gone as well, the path falls back to
    // .local/share under HOME.
    env.set("APPDATA", "");
    env.unset("XDG_DATA_HOME");
    writeFile(userHome() / ".local" / "share" / "ZeroTier" / "saved_networks.json",
              R"({"y":{"id":"y"}})");
    printedBy([] { EXPECT_TRUE(ztLoadJson("saved_networks.json").has_value()); });
    EXPECT_THAT(ztSaves, ElementsAre(SZtSave{"y", "", ""}));
}

}  // namespace
}  // namespace vorna
