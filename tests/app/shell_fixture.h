#pragma once
// The program's windows built by its shell, against the fake service, a stand-in for the
// system's service manager and a saved-networks file in a temporary home. The tests run the
// refresh cycles themselves.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/find_child.h"
#include "app/runtime/refresh_loop.h"
#include "app/runtime/shell.h"
#include "app/wait_until.h"
#include "app/windows/custom_button.h"
#include "app/windows/main_window.h"
#include "app/windows/network_control_window.h"
#include "core/service/records.h"
#include "core/service/service_commands.h"
#include "support/fake_service.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vorna::test {

// Two network ids the GUI tests join and list.
inline constexpr const char* kHome = "8056c2e21c000001";
inline constexpr const char* kLab = "8056c2e21c000002";

// The system's service manager as the windows see it: the state query answers the state set,
// in the form every system's query has; start and stop are recorded and change that state.
// Asked from any thread; what it hands out may outlive it.
class FakeServiceManager {
  public:
    FakeServiceManager();
    // "active", "inactive", "activating", "deactivating", "missing" for a service that no
    // service manager knows, or "broken" for a query that fails.
    void setState(const std::string& state);
    std::string state() const;
    // The verbs of every start and stop, in order.
    std::vector<std::string> controls() const;
    // The manager the shell is given: this stand-in.
    ServiceManager manager() const;

  private:
    struct Books {
        std::mutex mutex;
        std::string state = "active";
        std::vector<std::string> controls;
    };
    std::shared_ptr<Books> books_ = std::make_shared<Books>();
};

// One network record as the service lists it.
std::string networkJson(const std::string& id, const std::string& name, bool allowManaged = true,
                        bool allowGlobal = false, bool allowDefault = false, bool allowDNS = false);
std::string networkListJson(const std::vector<std::string>& networks);
// The same record with another status ("ACCESS_DENIED", ...).
std::string withStatus(const std::string& networkJson, const std::string& status);

// A window the shell owns, used like the unique_ptr the tests held before the shell existed.
template <class Window>
class ShellWindow {
  public:
    ShellWindow& operator=(Window* window) {
        window_ = window;
        return *this;
    }
    Window* get() const { return window_; }
    Window* operator->() const { return window_; }
    Window& operator*() const { return *window_; }

  private:
    Window* window_ = nullptr;
};

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A folder first on PATH for the stand-ins of programs a test installs there.
    std::filesystem::path programsFirstOnPath();

    // Writes the saved-networks file: entries of id and name, in this order.
    void writeSavedNetworks(const std::vector<std::pair<std::string, std::string>>& entries);
    std::filesystem::path savedNetworksFile() const;

    // The windows, their content and the saved list from ztSaves, as the program builds them
    // (without the sampler, the configuration loading, the refresh thread unless asked for and
    // the tray); the main window is shown. A second call builds them afresh.
    void buildWindows();

    // One refresh cycle: the service work here (collectOnce), then the widget changes.
    RefreshResult collectOnce() const;
    void refreshOnce();

    // The main window's connected list (networkListContainer_Conn) and saved list
    // (networkListContainer_Disc).
    QWidget* connectedList() const;
    QWidget* savedList() const;
    std::vector<std::string> buttonTexts(QWidget* list) const;
    CustomButton* button(QWidget* list, size_t index) const;

    // How the shell built by buildWindows writes the settings file, what its info window's
    // maintenance does (nothing), whether its refresh thread runs, and the service manager it
    // asks (the stand-in below).
    UserSettingsWriter::Write writeSettings_ = writeUserSettings;
    InfoWindow::Maintenance maintenance_{};
    bool startRefresh_ = false;
    std::optional<ServiceManager> services_;

    TempDir temp_;
    ScopedEnv env_;
    LogCapture log_;
    FakeService service_;
    FakeServiceManager serviceManager_;
    std::unique_ptr<Shell> shell_;
    ShellWindow<MainWindow> w_;
    ShellWindow<NetworkControlWindow> ctrl_;
};

}  // namespace vorna::test
