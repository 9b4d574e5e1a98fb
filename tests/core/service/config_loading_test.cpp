#include "core/service/config_loading.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/build_settings.h"
#include "core/json/console_json.h"
#include "core/service/context.h"
#include "core/service/record_fields.h"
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

constexpr const char* localConf =
    R"({"physical":{"10.0.0.0/8":{"blacklist":true}},"settings":{"primaryPort":9993,)"
    R"("allowTcpFallbackRelay":true,"policies":{"rapid-active-backup":{"failoverInterval":500}}}})";

struct ConfigLoadingTest : testing::Test {
    test::TempDir dir;
    test::ScopedEnv env;
    test::LogCapture log;

    fs::path home() const { return dir.path() / "service"; }
    fs::path savedFile() const {
        return dir.path() / "AppData" / "Local" / "ZeroTier" / "saved_networks.json";
    }
    fs::path userHome() const { return dir.path() / "user"; }

    ConfigLoadingTest() {
        env.set("VORNA_SERVICE_HOME", home().string());
        env.set("APPDATA", (dir.path() / "AppData" / "Roaming").string());
        env.set("HOME", userHome().string());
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
    const std::string printed = printedBy([&] { result = ztLoadCfg(); });

    EXPECT_FALSE(result.error.has_value());
    EXPECT_EQ(result.message, "Error加载失败:\n\n请确认One已正确安装!!!\r\n");
    EXPECT_EQ(ztCtrlInfo.token(), "token-from-service");
    EXPECT_EQ(ztCtrlInfo.BaseURL, "http://127.0.0.1:9993");
    EXPECT_EQ(ztConfig.Settings.PrimaryPort, 9993);
    EXPECT_TRUE(ztConfig.Settings.AllowTcpFallbackRelay);
    EXPECT_EQ(ztConfig.Settings.Policies.RapidActiveBackup.FailoverInterval, 500);
    EXPECT_THAT(ztSaves, ElementsAre(SZtSave{"8056c2e21c000001", "lab", "{}"}));
    EXPECT_EQ(printed, "8056c2e21c000001\n");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ConfigLoadingTest, EveryFileIsTriedAndEachFailureNamedInOrder) {
    ConfigLoadResult result;
    printedBy([&] { result = ztLoadCfg(); });

    ASSERT_TRUE(result.error.has_value());
    EXPECT_THAT(result.error->text, HasSubstr((home() / "authtoken.secret").string()));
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
    EXPECT_EQ(lines[0].rfind("ERROR\tstat " + savedFile().string() + ": ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].find('\n'), std::string::npos);
}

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
    writeFile(userHome() / ".zeroTierOneAuthToken", "token-copy");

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
    fs::remove(userHome() / ".zeroTierOneAuthToken");
    const auto missing = ztLoadAuth(home() / "nothing-here");
    ASSERT_FALSE(missing.has_value());
    EXPECT_THAT(missing.error().text, HasSubstr((home() / "nothing-here").string()));
    EXPECT_THAT(missing.error().text, testing::Not(HasSubstr(".zeroTierOneAuthToken")));
}

TEST_F(ConfigLoadingTest, TokenAndPortAreTakenExactlyAsRead) {
    const struct {
        const char* token;
        const char* port;
        const char* baseURL;
    } cases[] = {
        {"abc\n", "9993\n", "http://127.0.0.1:9993\n"},
        {"", "", "http://127.0.0.1:"},
        {" spaced token \r\n", " 9994", "http://127.0.0.1: 9994"},
    };
    for (const auto& c : cases) {
        resetServiceState();
        writeFile(home() / "authtoken.secret", c.token);
        writeFile(home() / "zerotier-one.port", c.port);
        EXPECT_TRUE(ztLoadAuth(home() / "authtoken.secret").has_value());
        EXPECT_TRUE(ztLoadPort(home() / "zerotier-one.port").has_value());
        EXPECT_EQ(ztCtrlInfo.token(), c.token);
        EXPECT_EQ(ztCtrlInfo.BaseURL, c.baseURL);
    }
    // A directory cannot be read: the values stay.
    resetServiceState();
    fs::create_directories(home() / "dir.port");
    EXPECT_FALSE(ztLoadPort(home() / "dir.port").has_value());
    EXPECT_EQ(ztCtrlInfo.BaseURL, "http://127.0.0.1:9993");
    EXPECT_TRUE(log.lines().empty());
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
    EXPECT_FALSE(ztLoadLocal(home() / "missing.conf").has_value());
    EXPECT_EQ(ztConfig, loaded);
    EXPECT_TRUE(log.lines().empty());  // these failures are returned, not logged
}

TEST_F(ConfigLoadingTest, MissingLocalSettingsPrintAsAZeroRecordWithoutALineFeed) {
    writeAllServiceFiles();
    writeFile(savedFile(), "null");
    fs::remove(home() / "local.conf");

    const ConfigLoadResult result = ztLoadCfg();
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
    for (size_t start = 0, end; (end = printed.find('\n', start)) != std::string::npos;
         start = end + 1) {
        keys.push_back(printed.substr(start, end - start));
    }
    EXPECT_THAT(keys, testing::UnorderedElementsAre("b0000000000000b", "a00000000000000a", "n", "p",
                                                    "e", "z"));
    EXPECT_THAT(ztSaves, testing::UnorderedElementsAre(
                             SZtSave{"b0000000000000b", "second", ""},
                             SZtSave{"a00000000000000a", "中文", R"({"id":1})"}, SZtSave{},
                             SZtSave{"", "partly", ""}, SZtSave{}, SZtSave{}));
    const auto errors = log.levelsAndMessages();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors,
                testing::UnorderedElementsAre(
                    "ERROR\tjson: saved network \"n\": the value is a number, want an object",
                    "ERROR\tjson: saved network \"p\": \"id\" is a number, want text"));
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
    env.set("APPDATA", "");
    env.unset("XDG_DATA_HOME");
    writeFile(userHome() / ".local" / "share" / "ZeroTier" / "saved_networks.json",
              R"({"y":{"id":"y"}})");
    printedBy([] { EXPECT_TRUE(ztLoadJson("saved_networks.json").has_value()); });
    EXPECT_THAT(ztSaves, ElementsAre(SZtSave{"y", "", ""}));
}

}  // namespace
}  // namespace vorna
