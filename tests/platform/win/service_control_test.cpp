// The service commands on Windows: the system's sc and net by their place, or stand-ins for them,
// run for real, their output read by the same parser as on every system.
#include "platform/win/service_control.h"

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

// Stand-ins for the system's sc.exe and net.exe (copies of test_helper), each noting its
// arguments in calls.log beside it.
class ServiceCommands : public ::testing::Test {
  protected:
    TempDir dir;
    std::filesystem::path bin = dir / "bin";
    std::filesystem::path calls = bin / "calls.log";
    test::LogCapture log;

    std::filesystem::path fakeSc(const std::string& fixture) {
        writeFile(bin / "answer.txt", readFile(std::string(VORNA_FIXTURES_DIR) + "/" + fixture));
        return test::copyHelper(bin, "sc.exe");
    }
    std::filesystem::path fakeNet(int exitCode) {
        writeFile(bin / "exit.txt", std::to_string(exitCode));
        writeFile(bin / "answer.txt", "The service was started successfully.\r\n");
        return test::copyHelper(bin, "net.exe");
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
        const auto sc = fakeSc(c.fixture);
        const auto result = platform::win::queryService(sc);
        ASSERT_FALSE(result.error) << c.fixture << ": " << result.error->text;
        // Handed on byte for byte, line ends included.
        EXPECT_EQ(result.output, readFile(bin / "answer.txt")) << c.fixture;
        std::ostringstream console;
        const auto value = getStateFromJSON(parseToJSON(result.output), "STATE", console);
        EXPECT_EQ(value, c.value) << c.fixture;
        EXPECT_EQ(stateWord(value), c.word) << c.fixture;
        EXPECT_EQ(console.str(), "") << c.fixture;
    }
    EXPECT_EQ(readFile(calls), "sc query ZeroTierOneService\r\nsc query ZeroTierOneService\r\n");
}

TEST_F(ServiceCommands, AServiceScDoesNotKnowIsNoSuchServiceAndAnyOtherFailureIsAFailure) {
    struct Case {
        int exitCode;
        ErrorKind kind;
    };
    for (const Case& c : {Case{1060, ErrorKind::NoSuchService}, Case{1, ErrorKind::Other},
                          Case{5, ErrorKind::Other}, Case{10600, ErrorKind::Other}}) {
        writeFile(bin / "exit.txt", std::to_string(c.exitCode));
        // As sc says it on Windows (Wine's sc says nothing and ends with 1).
        writeFile(bin / "answer.txt",
                  "[SC] EnumQueryServicesStatus:OpenService FAILED 1060:\r\n\r\n"
                  "The specified service does not exist as an installed service.\r\n\r\n");
        const auto result = platform::win::queryService(test::copyHelper(bin, "sc.exe"));
        ASSERT_TRUE(result.error) << c.exitCode;
        EXPECT_EQ(result.error->kind, c.kind) << c.exitCode << ": " << result.error->text;
        EXPECT_EQ(result.error->text.rfind(
                      "sc query ZeroTierOneService: exit status " + std::to_string(c.exitCode), 0),
                  0u)
            << result.error->text;
    }
}

TEST_F(ServiceCommands, StartAndStopReachNetDirectlyOrThroughTheConsentPromptAndNothingElseDoes) {
    const auto net = fakeNet(0);
    // Elevated: net runs as a child with its output captured. Otherwise it is started through
    // the consent prompt (which Wine grants without asking) and only its exit code comes back.
    for (const bool elevated : {true, false}) {
        for (const char* verb : {"start", "stop"}) {
            const auto result = platform::win::controlService(verb, net, elevated);
            EXPECT_FALSE(result.error) << verb << ": " << result.error->text;
            EXPECT_EQ(result.output,
                      elevated ? "The service was started successfully.\r\n" : std::string())
                << verb;
        }
    }
    for (const char* verb :
         {"restart", "pause", "START", "start ZeroTierOneService", "", "delete"}) {
        for (const bool elevated : {true, false}) {
            const auto result = platform::win::controlService(verb, net, elevated);
            ASSERT_TRUE(result.error) << verb;
            EXPECT_EQ(result.error->text, "unknown service command \"" + std::string(verb) + "\"");
        }
        EXPECT_EQ(platform::serviceControl(verb).error->text,
                  "unknown service command \"" + std::string(verb) + "\"");
    }
    EXPECT_EQ(readFile(calls),
              "net start ZeroTierOneService\r\nnet stop ZeroTierOneService\r\n"
              "net start ZeroTierOneService\r\nnet stop ZeroTierOneService\r\n");
}

TEST_F(ServiceCommands, AFailedNetGivesItsExitStatusEitherWay) {
    const auto net = fakeNet(2);
    for (const bool elevated : {true, false}) {
        const auto result = platform::win::controlService("start", net, elevated);
        ASSERT_TRUE(result.error) << elevated;
        EXPECT_EQ(result.error->text, "net start ZeroTierOneService: exit status 2");
    }
}

TEST_F(ServiceCommands, AMissingProgramIsAnErrorThatNamesIt) {
    const auto missing = bin / "net.exe";
    for (const bool elevated : {true, false}) {
        const auto result = platform::win::controlService("start", missing, elevated);
        ASSERT_TRUE(result.error) << elevated;
        EXPECT_NE(result.error->text.find("net"), std::string::npos) << result.error->text;
    }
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

TEST_F(ServiceCommands, RestartIgnoresAFailedStopAndReturnsTheStart) {
    // The system's own net.exe from the system folder, whatever PATH holds: ZeroTier One is not
    // installed here, so both fail, and the start's failure is the one returned and logged.
    test::ScopedEnv env;
    env.set("PATH", bin.string());
    fakeNet(0);  // a stand-in on PATH that must not be taken
    const auto result = runCmd_ZtOne_Restart();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->text.rfind("net start ZeroTierOneService: exit status ", 0), 0u)
        << result.error->text;
    EXPECT_FALSE(std::filesystem::exists(calls));
    ASSERT_EQ(log.levelsAndMessages().size(), 1u);
    EXPECT_EQ(log.levelsAndMessages()[0], "ERROR\t" + result.error->text);
}

}  // namespace
}  // namespace vorna
