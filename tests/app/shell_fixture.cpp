#include "shell_fixture.h"

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app/windows/connected_list.h"
#include "app/windows/theme.h"
#include "core/service/config_loading.h"
#include "core/service/context.h"
#include "platform/platform.h"

namespace vorna::test {

namespace fs = std::filesystem;

namespace {
// The query's answer in the form the service's own system gives it (sc query on Windows).
std::optional<std::string> queryText(const std::string& state) {
    std::string word;
    if (state == "active") {
        word = "4  RUNNING";
    } else if (state == "inactive") {
        word = "1  STOPPED";
    } else if (state == "activating") {
        word = "2  START_PENDING";
    } else if (state == "deactivating") {
        word = "3  STOP_PENDING";
    } else {
        return std::nullopt;
    }
    return "SERVICE_NAME: ZeroTierOneService\n"
           "        TYPE               : 10  WIN32_OWN_PROCESS\n"
           "        STATE              : " +
           word + "\n";
}
}  // namespace

FakeServiceManager::FakeServiceManager() = default;

void FakeServiceManager::setState(const std::string& state) {
    const std::lock_guard lock(books_->mutex);
    books_->state = state;
}

std::string FakeServiceManager::state() const {
    const std::lock_guard lock(books_->mutex);
    return books_->state;
}

std::vector<std::string> FakeServiceManager::controls() const {
    const std::lock_guard lock(books_->mutex);
    return books_->controls;
}

ServiceManager FakeServiceManager::manager() const {
    ServiceManager manager;
    manager.query = [books = books_] {
        const std::lock_guard lock(books->mutex);
        CommandResult result;
        if (books->state == "missing") {
            result.error = Error("service query: no such unit", ErrorKind::NoSuchService);
        } else if (const auto text = queryText(books->state)) {
            result.output = *text;
        } else {
            result.error = Error("service query: exit status 1");
        }
        return result;
    };
    manager.control = [books = books_](std::string_view verb, std::stop_token) {
        const std::lock_guard lock(books->mutex);
        CommandResult result;
        if (verb != "start" && verb != "stop") {
            result.error = Error("unknown service command \"" + std::string(verb) + "\"");
            return result;
        }
        books->controls.emplace_back(verb);
        books->state = verb == "start" ? "active" : "inactive";
        return result;
    };
    return manager;
}

// The id fills both id and nwid, and its first eight characters name the device:
// "8056c2e21c000001" gives "zt8056c2e2". A shorter id is used whole.
std::string networkJson(const std::string& id, const std::string& name, bool allowManaged,
                        bool allowGlobal, bool allowDefault, bool allowDNS) {
    nlohmann::json network = {{"allowDNS", allowDNS},
                              {"allowDefault", allowDefault},
                              {"allowGlobal", allowGlobal},
                              {"allowManaged", allowManaged},
                              {"assignedAddresses", {"10.147.17.5/24"}},
                              {"id", id},
                              {"mac", "02:04:60:8f:6b:b5"},
                              {"mtu", 2800},
                              {"name", name},
                              {"nwid", id},
                              {"portDeviceName", "zt" + id.substr(0, 8)},
                              {"status", "OK"},
                              {"type", "PRIVATE"}};
    return network.dump();
}

std::string withStatus(const std::string& networkJson, const std::string& status) {
    nlohmann::json network = nlohmann::json::parse(networkJson);
    network["status"] = status;
    return network.dump();
}

// Joins records that are already JSON text, without parsing them. The comma is left out before the
// first one, and an empty vector gives "[]".
std::string networkListJson(const std::vector<std::string>& networks) {
    std::string text = "[";
    for (size_t i = 0; i < networks.size(); ++i)
        text += (i ? "," : "") + networks[i];
    return text + "]";
}

void ShellTest::SetUp() {
    // The program's own font, as it runs: the sizes of the windows depend on it, not on the
    // system's fonts.
    ASSERT_TRUE(myTheme(*qApp).has_value());
    ztCtrlInfo.reset();
    ztSaves.clear();
    pointAt(ztCtrlInfo, service_);
    // The saved networks, the program's own settings and the user's token copy stay in the
    // test's folder, wherever the system keeps them.
    env_.set("APPDATA", (temp_.path() / "AppData" / "Roaming").string());
    env_.set("LOCALAPPDATA", (temp_.path() / "AppData" / "Local").string());
    env_.set("XDG_DATA_HOME", (temp_.path() / "data").string());
    env_.set("XDG_CONFIG_HOME", (temp_.path() / "config").string());
    env_.set("HOME", (temp_.path() / "user").string());
    env_.set("VORNA_SERVICE_HOME", (temp_.path() / "service").string());
    // Where the administrator's rights are asked through pkexec (Linux), a pkexec that runs
    // what it is given lets this program ask for them; elsewhere the file plays no part.
    const fs::path pkexec = programsFirstOnPath() / "pkexec";
    writeFile(pkexec, "#!/bin/sh\nexec \"$@\"\n");
    fs::permissions(pkexec, fs::perms::owner_all);
    service_.answer("GET", "/network", 200, "[]");
    service_.answer("GET", "/status", 200, R"({"address":"89e92ceee5","online":true})");
    service_.answer("GET", "/peer", 200, "[]");
}

void ShellTest::TearDown() {
    shell_.reset();
    // Carries out pending deleteLater calls now, after the shell is gone and before the globals
    // are cleared, so that none is left for the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ztCtrlInfo.reset();
    ztSaves.clear();
}

fs::path ShellTest::programsFirstOnPath() {
    const fs::path bin = temp_.path() / "bin";
    if (!fs::exists(bin)) {
        fs::create_directories(bin);
        const char* path = std::getenv("PATH");
        const char separator = fs::path::preferred_separator == '\\' ? ';' : ':';
        env_.set("PATH", bin.string() + separator + (path ? path : ""));
    }
    return bin;
}

fs::path ShellTest::savedNetworksFile() const {
    return platform::savedNetworksPath(savedNetworksFileName);
}

void ShellTest::writeSavedNetworks(
    const std::vector<std::pair<std::string, std::string>>& entries) {
    nlohmann::json file = nlohmann::json::object();
    for (const auto& [id, name] : entries) {
        // Keyed by id, so a repeated id keeps the last name. The settings value is a string that
        // holds JSON, not a nested object.
        file[id] = {{"id", id}, {"name", name}, {"settings", "{}"}};
    }
    writeFile(savedNetworksFile(), file.dump());
}

void ShellTest::buildWindows() {
    shell_.reset();
    ShellOptions options;
    options.startSampler = false;
    options.loadConfig = false;
    options.startRefresh = startRefresh_;
    options.installTray = false;
    options.maintenance = maintenance_;
    options.writeSettings = writeSettings_;
    options.services = services_.value_or(serviceManager_.manager());
    shell_ = std::make_unique<Shell>(*qApp, options);
    w_ = &shell_->mainWindow();
    ctrl_ = &shell_->controlWindow();
    w_->move(600, 300);
    w_->show();
}

RefreshResult ShellTest::collectOnce() const {
    const RefreshTargets& targets = shell_->refreshTargets();
    return collectRefresh(targets.sources);
}

void ShellTest::refreshOnce() {
    applyRefresh(collectOnce(), shell_->refreshTargets());
}

QWidget* ShellTest::connectedList() const {
    return child<QWidget>(*w_, "networkListContainer_Conn");
}

QWidget* ShellTest::savedList() const {
    return child<QWidget>(*w_, "networkListContainer_Disc");
}

std::vector<std::string> ShellTest::buttonTexts(QWidget* list) const {
    std::vector<std::string> texts;
    for (CustomButton* b : listButtons(list))
        texts.push_back(b->textUtf8());
    return texts;
}

// An index past the end gives nullptr, so a test can check that a button is absent.
CustomButton* ShellTest::button(QWidget* list, size_t index) const {
    const auto buttons = listButtons(list);
    return index < buttons.size() ? buttons[index] : nullptr;
}

}  // namespace vorna::test
