// The service state asked of systemd over D-Bus: a private bus with a stand-in for systemd.
#include <gtest/gtest.h>

#include <sstream>

#include "core/service/service_commands.h"
#include "platform/platform.h"
#include "support/log_capture.h"
#include "support/posix/fake_systemd.h"
#include "support/posix/private_bus.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

// Asks the service state through runCmd_ZtOne_getStatus on a private bus, where a fake systemd
// answers from a small state file. The fixture starts the bus, aims DBUS_SYSTEM_BUS_ADDRESS at it
// and writes the file. A test then rewrites the file between queries and reads the answer through
// parseToJSON and getStateFromJSON. The queried code keeps its connection from one query to the
// next, so some tests change the address or restart the daemon beneath it. The two tests outside
// the fixture build their own bus, one to have no systemd on it and one to replace the daemon.
class SystemdOverBus : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
        env.set("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
        setState("active");
        // Without a serving fake, each query would end as NoSuchService and look like a wrong
        // answer of the code under test.
        ASSERT_TRUE(systemd.serving());
    }
    void setState(const std::string& state) { test::writeFile(stateFile, state + "\n"); }

    // The order matters: the state file lies in dir, and the fake needs the bus address.
    // Destruction runs backwards, so the fake ends before its bus.
    test::TempDir dir;
    std::filesystem::path stateFile = dir / "state";
    test::PrivateBus bus;
    test::ScopedEnv env;
    // Built before SetUp writes the state file, so it takes the path and not a state; later
    // setState calls reach it through the same file.
    test::FakeSystemd systemd{bus.address(), "zerotier-one.service", stateFile};
    test::LogCapture log;
};

TEST_F(SystemdOverBus, StatesBecomeTheWindowsQueryText) {
    // Six systemd words fold into four query states: reloading still counts as running, and failed
    // counts as stopped.
    const struct {
        const char* state;
        const char* value;  // the STATE value parseToJSON gives
    } cases[] = {
        {"active", ": 4 RUNNING"},           {"reloading", ": 4 RUNNING"},
        {"inactive", ": 1 STOPPED"},         {"failed", ": 1 STOPPED"},
        {"activating", ": 2 START_PENDING"}, {"deactivating", ": 3 STOP_PENDING"},
    };
    for (const auto& c : cases) {
        setState(c.state);
        const auto result = runCmd_ZtOne_getStatus();
        ASSERT_FALSE(result.error) << c.state << ": " << result.error->text;
        std::ostringstream console;
        EXPECT_EQ(getStateFromJSON(parseToJSON(result.output), "STATE", console), c.value)
            << c.state;
        // getStateFromJSON can also write to the stream it is given; a state that was found must
        // leave it empty.
        EXPECT_EQ(console.str(), "") << c.state;
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SystemdOverBus, AMissingUnitOrAnUnknownStateIsAnError) {
    const struct {
        const char* state;
        const char* error;
        ErrorKind kind;
    } cases[] = {
        {"missing", "systemd: zerotier-one.service: no such unit", ErrorKind::NoSuchService},
        {"maintenance", "systemd: zerotier-one.service: unexpected state \"maintenance\"",
         ErrorKind::Other},
    };
    for (const auto& c : cases) {
        // A capture for each case, so that the line logged for one state is not counted for the
        // next.
        test::LogCapture caseLog;
        setState(c.state);
        const auto result = runCmd_ZtOne_getStatus();
        ASSERT_TRUE(result.error) << c.state;
        EXPECT_EQ(result.error->text, c.error);
        EXPECT_EQ(result.error->kind, c.kind);
        EXPECT_EQ(result.output, "");
        // A missing unit is logged by the refresh, once when it begins.
        const std::vector<std::string> logged =
            c.kind == ErrorKind::NoSuchService
                ? std::vector<std::string>{}
                : std::vector<std::string>{std::string("ERROR\t") + c.error};
        EXPECT_EQ(caseLog.levelsAndMessages(), logged);
    }
}

// No FakeSystemd is started here. The kind must be the same as for a missing unit; the text is
// left open and only printed on failure.
TEST(SystemdBusWithoutSystemd, ABusWhereNoSystemdAnswersKnowsNoUnit) {
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    test::ScopedEnv env;
    env.set("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    const auto result = runCmd_ZtOne_getStatus();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, ErrorKind::NoSuchService) << result.error->text;
}

// The state word of one query, or the error's text.
std::string queriedState() {
    // State and error come back as one string, so a test can compare a sequence of queries line by
    // line.
    const auto result = runCmd_ZtOne_getStatus();
    if (result.error)
        return result.error->text;
    std::ostringstream console;
    return getStateFromJSON(parseToJSON(result.output), "STATE", console);
}

TEST_F(SystemdOverBus, WhileTheUnitIsActiveEachQueryAsksOnlyItsState) {
    EXPECT_EQ(queriedState(), ": 4 RUNNING");
    EXPECT_EQ(queriedState(), ": 4 RUNNING");
    EXPECT_EQ(queriedState(), ": 4 RUNNING");
    // Three queries, one GetUnit call, three state reads: the unit found by the first query is
    // used again by the other two.
    EXPECT_EQ(systemd.getUnitCalls(), 1);
    EXPECT_EQ(systemd.activeStateReads(), 3);

    // Every other state is asked the long way, with the answers of before.
    setState("inactive");
    EXPECT_EQ(queriedState(), ": 1 STOPPED");
    setState("missing");
    EXPECT_EQ(queriedState(), "systemd: zerotier-one.service: no such unit");
    setState("active");
    EXPECT_EQ(queriedState(), ": 4 RUNNING");
    // The query just before found the unit active, so its lookup may be kept again; the unit's
    // disappearance must still be noticed.
    setState("missing");
    EXPECT_EQ(queriedState(), "systemd: zerotier-one.service: no such unit");
    setState("activating");
    EXPECT_EQ(queriedState(), ": 2 START_PENDING");
}

TEST_F(SystemdOverBus, AnUnreachableBusFailsTheQueryLikeAFailedCommand) {
    // The connection kept from a first query is left for a bus that is not there.
    ASSERT_FALSE(runCmd_ZtOne_getStatus().error);
    // A path in the test's own folder, where no daemon listens.
    env.set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (dir / "no-bus").string());
    const auto result = runCmd_ZtOne_getStatus();
    ASSERT_TRUE(result.error);
    // Position 0 makes this a prefix check; what follows the prefix is not pinned.
    EXPECT_EQ(result.error->text.rfind("systemd: system bus: ", 0), 0u) << result.error->text;
    EXPECT_EQ(result.output, "");
    std::ostringstream console;
    EXPECT_EQ(getStateFromJSON(parseToJSON(result.output), "STATE", console), "");

    // Back on the bus, the next query connects anew.
    env.set("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    EXPECT_FALSE(runCmd_ZtOne_getStatus().error);
}

TEST(SystemdBusRestart, AQueryAfterTheBusRestartedConnectsAnew) {
    test::TempDir dir;
    test::writeFile(dir / "state", "active\n");
    test::ScopedEnv env;
    // The pointer lets the test end the daemon midway, and the given folder lets the second one
    // come up at the same address. The variable is set only once.
    auto bus = std::make_unique<test::PrivateBus>(dir.path());
    env.set("DBUS_SYSTEM_BUS_ADDRESS", bus->address());
    {
        test::FakeSystemd systemd{bus->address(), "zerotier-one.service", dir / "state"};
        ASSERT_FALSE(runCmd_ZtOne_getStatus().error);
    }
    // The same address, a new daemon: the kept connection is gone with the old one.
    bus.reset();
    // The old bus had to go first: make_unique alone would start the new daemon while the old one
    // still held the address.
    bus = std::make_unique<test::PrivateBus>(dir.path());
    ASSERT_FALSE(bus->address().empty());
    test::FakeSystemd systemd{bus->address(), "zerotier-one.service", dir / "state"};
    const auto result = runCmd_ZtOne_getStatus();
    EXPECT_FALSE(result.error) << result.error->text;
}

}  // namespace
}  // namespace vorna
