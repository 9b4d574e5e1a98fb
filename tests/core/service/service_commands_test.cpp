// The service commands against fake systemctl and pkexec scripts.
#include "core/service/service_commands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "fake_programs.h"
#include "platform/posix/systemd_service.h"
#include "support/log_capture.h"

namespace vorna {
namespace {

using test::readFile;
using test::ScopedEnv;
using test::TempDir;
using test::writeScript;

// The state word as the refresh loop reads it: the third piece of the value split at blanks.
std::string stateWord(const std::string& value) {
    // ": 4 RUNNING" splits into ":", "4" and "RUNNING", so the word is at index 2. Two blanks in a
    // row would give an empty piece and shift the word.
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t blank = value.find(' ', start);
        // At the last piece blank is npos, and npos - start is still at least as long as what
        // remains, so substr takes the rest of the text.
        pieces.push_back(value.substr(start, blank - start));
        if (blank == std::string::npos)
            break;
        start = blank + 1;
    }
    return pieces.size() > 2 ? pieces[2] : "";
}

// What the fake script does for each verb; the defaults describe a loaded, active unit that obeys.
// The answer and load state are pasted between single quotes and so must not contain one, while
// the two bodies are shell commands run as they stand.
struct FakeSystemctl {
    std::string isActiveAnswer = "active";
    int isActiveCode = 0;
    std::string loadState = "loaded";
    std::string startBody = "exit 0";
    std::string stopBody = "exit 0";
};

class ServiceCommands : public ::testing::Test {
  protected:
    void SetUp() override { env.set("PATH", bin.string() + ":/usr/bin:/bin"); }
    // Writes a script that first appends its arguments to the log as one line and then acts on the
    // verb, so refused or failing calls are recorded too. A body that does not exit by itself
    // passes on the status of its last command, and a verb the script does not know ends with 99.
    void install(const FakeSystemctl& fake) {
        writeScript(bin, "systemctl",
                    "printf '%s\\n' \"$*\" >> '" + systemctlLog.string() +
                        "'\n"
                        "case \"$1\" in\n"
                        "  is-active) printf '%s\\n' '" +
                        fake.isActiveAnswer + "'; exit " + std::to_string(fake.isActiveCode) +
                        ";;\n"
                        "  show) printf '%s\\n' '" +
                        fake.loadState +
                        "'; exit 0;;\n"
                        "  start) " +
                        fake.startBody +
                        "\n    exit $?;;\n"
                        "  stop) " +
                        fake.stopBody +
                        "\n    exit $?;;\n"
                        "esac\n"
                        "exit 99\n");
    }
    // Logs its arguments and then replaces itself with the command they name, so the output and
    // exit status of systemctl come through unchanged.
    void installPkexec() {
        writeScript(bin, "pkexec",
                    "printf '%s\\n' \"$*\" >> '" + pkexecLog.string() + "'\nexec \"$@\"\n");
    }
    std::string calls() const { return readFile(systemctlLog); }
    std::string elevations() const { return readFile(pkexecLog); }

    // Declared before the paths, which are built from it in order of declaration.
    TempDir dir;
    std::filesystem::path bin = dir / "bin";
    std::filesystem::path systemctlLog = dir / "systemctl.log";
    std::filesystem::path pkexecLog = dir / "pkexec.log";
    // The fakes come first; /usr/bin and /bin only for the shell's own tools.
    ScopedEnv env;
    test::LogCapture log;
};

TEST_F(ServiceCommands, QueryMapsSystemdStatesOntoTheWindowsForm) {
    struct Case {
        const char* answer;
        int code;
        const char* value;  // the STATE value parseToJSON gives
        const char* word;
    };
    // is-active exits with 3 for a unit that is not active. With a word it knows, the query takes
    // that as an answer and not as a failure: inactive with 3 becomes ": 1 STOPPED".
    const Case cases[] = {
        {"active", 0, ": 4 RUNNING", "RUNNING"},
        {"reloading", 0, ": 4 RUNNING", "RUNNING"},
        {"inactive", 3, ": 1 STOPPED", "STOPPED"},
        {"failed", 3, ": 1 STOPPED", "STOPPED"},
        {"activating", 3, ": 2 START_PENDING", "START_PENDING"},
        {"deactivating", 3, ": 3 STOP_PENDING", "STOP_PENDING"},
    };
    for (const auto& c : cases) {
        install({.isActiveAnswer = c.answer, .isActiveCode = c.code});
        const auto result = runCmd_ZtOne_getStatus();
        ASSERT_FALSE(result.error) << c.answer << ": " << result.error->text;
        std::ostringstream console;
        // The stream catches what the lookup would print; it has to stay empty when STATE is
        // found.
        const auto value = getStateFromJSON(parseToJSON(result.output), "STATE", console);
        EXPECT_EQ(value, c.value) << c.answer;
        EXPECT_EQ(stateWord(value), c.word) << c.answer;
        EXPECT_EQ(console.str(), "") << c.answer;
    }
    EXPECT_TRUE(log.lines().empty());
}

// A unit that no systemd knows, or no systemd at all, is what a service run by hand or under
// another init looks like: an error of its own kind, which the query does not log (the refresh
// logs it once when it begins); every other failure is logged at each query.
TEST_F(ServiceCommands, QueryFailsForAMissingUnitOrABrokenSystemctl) {
    struct Case {
        const char* name;
        FakeSystemctl fake;
        const char* error;
        ErrorKind kind;
    };
    // The first two rows must end in the same error although they are recognised differently: one
    // by exit status 4, the other by the load state that show reports, since inactive with 3 alone
    // would mean a stopped unit. The last two rows are failures of the ordinary kind.
    const Case cases[] = {
        {"unit not found (systemd 253 and later)",
         {.isActiveAnswer = "inactive", .isActiveCode = 4},
         "systemctl is-active zerotier-one: no such unit",
         ErrorKind::NoSuchService},
        {"unit not found (older systemd)",
         {.isActiveAnswer = "inactive", .isActiveCode = 3, .loadState = "not-found"},
         "systemctl is-active zerotier-one: no such unit",
         ErrorKind::NoSuchService},
        {"init is not systemd (a container)",
         {.isActiveAnswer = "System has not been booted with systemd as init system (PID 1).",
          .isActiveCode = 1},
         "systemctl is-active zerotier-one: systemd is not running here",
         ErrorKind::NoSuchService},
        {"no bus",
         {.isActiveAnswer = "Failed to connect to bus: Host is down", .isActiveCode = 1},
         "systemctl is-active zerotier-one: exit status 1",
         ErrorKind::Other},
        {"an answer it does not know",
         {.isActiveAnswer = "maintenance", .isActiveCode = 3},
         "systemctl is-active zerotier-one: unexpected answer",
         ErrorKind::Other},
    };
    for (const auto& c : cases) {
        test::LogCapture caseLog;
        install(c.fake);
        const auto result = runCmd_ZtOne_getStatus();
        ASSERT_TRUE(result.error) << c.name;
        EXPECT_EQ(result.error->text, c.error) << c.name;
        EXPECT_EQ(result.error->kind, c.kind) << c.name;
        // The output is handed back even with an error; the line break at its end comes from the
        // script's printf.
        EXPECT_EQ(result.output, c.fake.isActiveAnswer + "\n") << c.name;
        const std::vector<std::string> logged =
            c.kind == ErrorKind::NoSuchService
                ? std::vector<std::string>{}
                : std::vector<std::string>{std::string("ERROR\t") + c.error};
        EXPECT_EQ(caseLog.levelsAndMessages(), logged) << c.name;
    }
}

TEST_F(ServiceCommands, QueryWithoutSystemctlFindsNoServiceManager) {
    // The directory is there but empty, and PATH names nothing else, so a systemctl installed on
    // the machine is not found.
    std::filesystem::create_directories(bin);
    env.set("PATH", bin.string());
    const auto result = runCmd_ZtOne_getStatus();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->text, "\"systemctl\": executable file not found in PATH");
    EXPECT_EQ(result.error->kind, ErrorKind::NoSuchService);
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(ServiceCommands, RootControlsTheUnitDirectly) {
    install({});
    installPkexec();
    for (const std::string verb : {"start", "stop"}) {
        // The second argument says whether to act as root, so the test does not depend on the
        // account that runs it.
        const auto result = platform::posix::controlSystemdService(verb, true);
        EXPECT_FALSE(result.error) << verb;
    }
    EXPECT_EQ(calls(), "start zerotier-one\nstop zerotier-one\n");
    // The log would exist if pkexec had run even once.
    EXPECT_FALSE(std::filesystem::exists(pkexecLog));
}

TEST_F(ServiceCommands, ADesktopUserControlsTheUnitThroughPkexec) {
    install({.startBody = "printf 'started\\n'; exit 0", .stopBody = "exit 5"});
    installPkexec();
    // pkexec is given the full path found through PATH, whereas the error text below names plain
    // systemctl.
    const std::string systemctl = (bin / "systemctl").string();

    const auto started = platform::posix::controlSystemdService("start", false);
    EXPECT_FALSE(started.error);
    EXPECT_EQ(started.output, "started\n");

    const auto stopped = platform::posix::controlSystemdService("stop", false);
    ASSERT_TRUE(stopped.error);
    // The 5 is the exit status of the stop body, passed through by the fake pkexec.
    EXPECT_EQ(stopped.error->text, "pkexec systemctl stop zerotier-one: exit status 5");

    EXPECT_EQ(elevations(),
              systemctl + " start zerotier-one\n" + systemctl + " stop zerotier-one\n");
    EXPECT_EQ(calls(), "start zerotier-one\nstop zerotier-one\n");
}

TEST_F(ServiceCommands, ADesktopUserWithoutPkexecGetsAnError) {
    install({});
    env.set("PATH", bin.string());  // a pkexec installed on the machine must not be found
    const auto result = platform::posix::controlSystemdService("start", false);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->text, "\"pkexec\": executable file not found in PATH");
    // Without pkexec there is no second try that calls systemctl directly.
    EXPECT_FALSE(std::filesystem::exists(systemctlLog));
}

TEST_F(ServiceCommands, OnlyStartAndStopReachSystemctl) {
    install({});
    installPkexec();
    // The last text begins with a permitted verb but is refused, so the verb is compared as a
    // whole. The empty one is refused like any other.
    for (const std::string verb : {"restart", "mask", "", "start --now"}) {
        const auto result = runCmd_ZtOne_Ctrl(verb);
        ASSERT_TRUE(result.error) << verb;
        EXPECT_EQ(result.error->text, "unknown service command \"" + verb + "\"");
    }
    EXPECT_FALSE(std::filesystem::exists(systemctlLog));
    EXPECT_FALSE(std::filesystem::exists(pkexecLog));
}

TEST_F(ServiceCommands, CtrlLogsAndReturnsAFailure) {
    install({.startBody = "printf 'Job failed.\\n' >&2; exit 1"});
    installPkexec();  // used when the tests do not run as root
    const auto result = runCmd_ZtOne_Ctrl("start");
    ASSERT_TRUE(result.error);
    // The script wrote this to standard error, which is collected into the same output as standard
    // output.
    EXPECT_EQ(result.output, "Job failed.\n");
    // Searched for and not compared whole, because the text starts with pkexec when the tests do
    // not run as root.
    EXPECT_NE(result.error->text.find("systemctl start zerotier-one: exit status 1"),
              std::string::npos);
    EXPECT_EQ(log.levelsAndMessages(), std::vector<std::string>{"ERROR\t" + result.error->text});
}

TEST_F(ServiceCommands, RestartIgnoresAFailedStop) {
    // The start body has no exit of its own, so the script ends with printf's status 0. The stop
    // fails with 5, as it may for a unit that is not running.
    install({.startBody = "printf 'started\\n'", .stopBody = "printf 'not running\\n'; exit 5"});
    installPkexec();
    const auto result = runCmd_ZtOne_Restart();
    EXPECT_FALSE(result.error);
    // Only the start's output is returned; what the failed stop printed is dropped, and the empty
    // log below shows that its error is too.
    EXPECT_EQ(result.output, "started\n");
    EXPECT_EQ(calls(), "stop zerotier-one\nstart zerotier-one\n");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ServiceCommands, RestartLogsAndReturnsTheStartsError) {
    // The stop keeps its default and succeeds, so the error can come only from the start.
    install({.startBody = "printf 'denied\\n'; exit 4"});
    installPkexec();
    const auto result = runCmd_ZtOne_Restart();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.output, "denied\n");
    // Exactly one message: the failure is not logged a second time on its way back to the caller.
    EXPECT_EQ(log.messages(), std::vector<std::string>{result.error->text});
    EXPECT_EQ(calls(), "stop zerotier-one\nstart zerotier-one\n");
}

TEST_F(ServiceCommands, RunCmdRunsTheProgramWithItsTwoArguments) {
    // printf repeats its format for each argument, so the bars show where one ends and the next
    // begins.
    writeScript(bin, "sc", "printf '%s|' \"$@\"\nprintf 'oops' >&2\nexit 2\n");
    const auto result = runCmd("sc", "query", "ZeroTierOneService", true);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.output, "query|ZeroTierOneService|oops");
    EXPECT_EQ(result.error->text, "sc query ZeroTierOneService: exit status 2");
    // runCmd returns its failure without logging it; in the tests above the log line appears when
    // runCmd_ZtOne_Ctrl or runCmd_ZtOne_Restart is called.
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace vorna
