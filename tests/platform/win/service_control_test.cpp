// The service commands on Windows: sc and net found on PATH and run for real, their output
// read by the same parser as on every system.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "core/service/service_commands.h"
#include "platform/platform.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "win_test_support.h"

namespace vorna {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// The state word as the refresh loop reads it: the third piece of the value split at blanks.
std::string stateWord(const std::string& value) {
    const auto first = value.find(' ');
    const auto second = first == std::string::npos ? first : value.find(' ', first + 1);
    if (second == std::string::npos)
        return "";
    return value.substr(second + 1, value.find(' ', second + 1) - second - 1);
}

// Fake sc and net batch files first on PATH, each noting its arguments in calls.log.
class ServiceCommands : public ::testing::Test {
  protected:
    TempDir dir;
    std::filesystem::path bin = dir / "bin";
    std::filesystem::path calls = dir / "calls.log";
    test::ScopedEnv env;
    test::LogCapture log;

    void SetUp() override { env.set("PATH", bin.string() + ";" + test::startingPath()); }

    void fakeSc(const std::string& fixture) {
        writeFile(dir / "answer.txt", readFile(std::string(VORNA_FIXTURES_DIR) + "/" + fixture));
        writeFile(bin / "sc.bat", "@echo sc %1 %2>>\"" + calls.string() + "\"\r\n@type \"" +
                                      (dir / "answer.txt").string() + "\"\r\n");
    }
    void fakeNet(int exitCode) {
        writeFile(bin / "net.bat", "@echo net %1 %2>>\"" + calls.string() + "\"\r\n@exit /b " +
                                       std::to_string(exitCode) + "\r\n");
    }
};

TEST_F(ServiceCommands, QueryOutputGivesTheStateThroughTheSharedParser) {
    struct Case {
        const char* fixture;
        const char* value;
        const char* word;
    };
    const Case cases[] = {
        {"sc-query-running.txt", ": 4 RUNNING", "RUNNING"},
        {"sc-query-stopped.txt", ": 1 STOPPED", "STOPPED"},
    };
    for (const auto& c : cases) {
        fakeSc(c.fixture);
        const auto result = runCmd_ZtOne_getStatus();
        ASSERT_FALSE(result.error) << c.fixture << ": " << result.error->text;
        // Handed on byte for byte, line ends included.
        EXPECT_EQ(result.output, readFile(dir / "answer.txt")) << c.fixture;
        std::ostringstream console;
        const auto value = getStateFromJSON(parseToJSON(result.output), "STATE", console);
        EXPECT_EQ(value, c.value) << c.fixture;
        EXPECT_EQ(stateWord(value), c.word) << c.fixture;
        EXPECT_EQ(console.str(), "") << c.fixture;
    }
    EXPECT_EQ(readFile(calls), "sc query ZeroTierOneService\r\nsc query ZeroTierOneService\r\n");
}

TEST_F(ServiceCommands, TheSystemsScAnswersAboutAServiceItKnows) {
    // The real sc.exe; the RPC service exists on every Windows and under Wine.
    const auto result = runCmd("sc", "query", "RpcSs", true);
    ASSERT_FALSE(result.error) << result.error->text;
    std::ostringstream console;
    const auto value = getStateFromJSON(parseToJSON(result.output), "STATE", console);
    EXPECT_TRUE(std::regex_match(value, std::regex(": [1-7] [A-Z_]+"))) << value;
    EXPECT_EQ(console.str(), "");
}

TEST_F(ServiceCommands, TheSystemsScFailsForAServiceThatIsNotInstalled) {
    // ZeroTier One is not installed here: the real sc.exe ends with a non-zero exit code.
    const auto result = runCmd_ZtOne_getStatus();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->text.rfind("sc query ZeroTierOneService: exit status ", 0), 0u)
        << result.error->text;
    ASSERT_EQ(log.levelsAndMessages().size(), 1u);
    EXPECT_EQ(log.levelsAndMessages()[0], "ERROR\t" + result.error->text);
}

TEST_F(ServiceCommands, StartAndStopReachNetAndNothingElseDoes) {
    fakeNet(0);
    for (const char* verb : {"start", "stop"}) {
        const auto result = runCmd_ZtOne_Ctrl(verb);
        EXPECT_FALSE(result.error) << verb << ": " << result.error->text;
    }
    for (const char* verb :
         {"restart", "pause", "START", "start ZeroTierOneService", "", "delete"}) {
        const auto result = platform::serviceControl(verb);
        ASSERT_TRUE(result.error) << verb;
        EXPECT_EQ(result.error->text, "unknown service command \"" + std::string(verb) + "\"");
    }
    EXPECT_EQ(readFile(calls), "net start ZeroTierOneService\r\nnet stop ZeroTierOneService\r\n");
}

TEST_F(ServiceCommands, RestartIgnoresAFailedStopAndReturnsTheStart) {
    fakeNet(2);
    const auto result = runCmd_ZtOne_Restart();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->text, "net start ZeroTierOneService: exit status 2");
    EXPECT_EQ(readFile(calls), "net stop ZeroTierOneService\r\nnet start ZeroTierOneService\r\n");
}

}  // namespace
}  // namespace vorna
