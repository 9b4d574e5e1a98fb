// The quit ends the program within moments whatever its workers wait on: a planet or update
// server that sends its head and then nothing, a service that does not answer. The shell goes
// as the program's end takes it down, and the time that takes is measured; a watchdog lets go
// of the hanging peer after 20 s, so a program that would wait for ever fails instead of
// hanging the test.
#include <signal.h>

#include <QPushButton>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/find_child.h"
#include "app/windows/access_line.h"
#include "core/maintenance/planet.h"
#include "core/maintenance/self_update.h"
#include "platform/platform.h"
#include "shell_fixture.h"
#include "support/scripted_server.h"

namespace vorna {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long the quit may take here (the program's own budget is 2 s; the sanitizers' builds
// get room on top).
constexpr auto quitBudget = 5s;

// Calls release after 20 s unless disarmed first.
class Watchdog {
  public:
    explicit Watchdog(std::function<void()> release)
        : thread_([this, release = std::move(release)] {
              std::unique_lock guard(lock_);
              if (!changed_.wait_for(guard, 20s, [this] { return disarmed_; }))
                  release();
          }) {}
    ~Watchdog() { disarm(); }
    void disarm() {
        {
            std::lock_guard guard(lock_);
            disarmed_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool disarmed_ = false;
    std::thread thread_;
};

class QuitTest : public test::ShellTest {
  protected:
    // A head, then nothing, for as long as the connection lasts.
    std::unique_ptr<test::ScriptedServer> hanging_ =
        std::make_unique<test::ScriptedServer>(test::ScriptedAnswer{
            .pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n"}, .waitForClose = true});
    std::string hangingUrl_ = hanging_->url("/file");
    std::ostringstream console_;  // the update check's lines

    // Ends the program as its end does (its threads stopped, then the shell gone) and expects
    // that within the budget; letGo frees what the program waits on if it takes 20 s.
    void expectQuickQuit(std::function<void()> letGo) {
        Watchdog watchdog(std::move(letGo));
        const auto start = Clock::now();
        shell_->stopWork();
        shell_.reset();
        const auto took = Clock::now() - start;
        watchdog.disarm();
        EXPECT_LT(took, quitBudget) << std::chrono::duration<double>(took).count() << " s";
    }

    // Starts the info window's check and waits until it asks the hanging server.
    void startCheckAgainstTheHangingServer() {
        buildWindows();
        shell_->infoWindow().checkUpdate();
        ASSERT_TRUE(test::waitUntil([&] { return hanging_->requests().size() == 1; }));
    }
};

TEST_F(QuitTest, AQuitEndsAPlanetCheckWhoseServerSendsNothing) {
    env_.set("VORNA_PLANET_URL", hangingUrl_);
    maintenance_.chkPlanet = [](std::stop_token stop) {
        return chkPlanet([](std::stop_token) { return CommandResult{}; }, std::move(stop));
    };
    startCheckAgainstTheHangingServer();
    expectQuickQuit([&] { hanging_.reset(); });
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "service" / "tmp"));
}

TEST_F(QuitTest, AQuitEndsAnUpdateDownloadThatSendsNothing) {
    const std::string exe = (temp_.path() / "vorna").string();
    test::writeFile(exe, "current build");
    maintenance_.checkUpdateApp = [this, exe](std::stop_token stop) {
        return checkUpdateAppWith(UpdateCheckSetup{
            .executablePath = [exe]() -> Result<std::filesystem::path> { return exe; },
            .replaceFile = platform::replaceFile,
            .startName = "vorna",
            .updateAddress = hangingUrl_,
            .publicKeyHex = std::string(64, '0'),
            .console = &console_,
            .stop = std::move(stop),
        });
    };
    startCheckAgainstTheHangingServer();
    expectQuickQuit([&] { hanging_.reset(); });
    EXPECT_EQ(test::readFile(exe), "current build");
    EXPECT_FALSE(std::filesystem::exists(exe + ".tmp"));
}

TEST_F(QuitTest, AQuitCutsShortARefreshCycleThatWaitsForTheService) {
    startRefresh_ = true;
    service_.hold();
    buildWindows();
    ASSERT_TRUE(service_.waitForRequests(1, 30s));

    Watchdog watchdog([&] { service_.release(); });
    const auto start = Clock::now();
    shell_->stopRefresh();
    const auto took = Clock::now() - start;
    watchdog.disarm();
    service_.release();
    EXPECT_LT(took, quitBudget) << std::chrono::duration<double>(took).count() << " s";
    EXPECT_EQ(service_.requestCount(), 1u);  // the cycle asked nothing more
}

// A program on PATH in place of name that writes its process id to a file and then sleeps for
// a quarter of an hour: pkexec whose password dialog nobody answers, say.
std::filesystem::path installSleeper(const std::filesystem::path& bin, const std::string& name) {
    const std::filesystem::path pidFile = bin / (name + ".pid");
    test::writeFile(bin / name, "#!/bin/sh\necho $$ > '" + pidFile.string() + ".new'\nmv '" +
                                    pidFile.string() + ".new' '" + pidFile.string() +
                                    "'\nexec sleep 900\n");
    std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
    return pidFile;
}

pid_t processOf(const std::filesystem::path& pidFile) {
    return static_cast<pid_t>(std::stol(test::readFile(pidFile)));
}

// Whether the process is gone, reaped (a zombie would still answer).
bool processGone(const std::filesystem::path& pidFile) {
    return ::kill(processOf(pidFile), 0) != 0 && errno == ESRCH;
}

TEST_F(QuitTest, AQuitEndsAPkexecThatNeverReturnsAndReapsIt) {
    const auto pidFile = installSleeper(programsFirstOnPath(), "pkexec");
    buildWindows();
    test::child<AccessLine>(*w_, "accessLine")->button()->click();
    ASSERT_TRUE(test::waitUntil([&] { return std::filesystem::exists(pidFile); }, 30s));

    expectQuickQuit([pid = processOf(pidFile)] { ::kill(pid, SIGKILL); });
    EXPECT_TRUE(processGone(pidFile));
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "user" / ".zeroTierOneAuthToken"));
}

TEST_F(QuitTest, AQuitEndsAServiceCommandThatNeverReturns) {
    // The stand-in says the service runs, so a tap stops it through the system's own manager:
    // systemctl (which the tests run as root without pkexec), which hangs.
    services_ = serviceManager_.manager();
    services_->control = ServiceManager{}.control;
    const auto pidFile = installSleeper(programsFirstOnPath(), "systemctl");
    buildWindows();
    refreshOnce();
    test::child<QPushButton>(*w_, "oneServer_btn_status")->click();
    ASSERT_TRUE(test::waitUntil([&] { return std::filesystem::exists(pidFile); }, 30s));

    expectQuickQuit([pid = processOf(pidFile)] { ::kill(pid, SIGKILL); });
    EXPECT_TRUE(processGone(pidFile));
}

}  // namespace
}  // namespace vorna
