#include "shell_fixture.h"

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/windows/connected_list.h"
#include "core/service/context.h"

namespace vorna::test {

namespace fs = std::filesystem;

namespace {
constexpr const char* kSystemctlScript = R"(#!/bin/sh
d=$(dirname "$0")
case "$1" in
  is-active)
    s=$(cat "$d/state")
    if [ "$s" = missing ]; then echo "Unit zerotier-one.service could not be found." >&2; exit 4; fi
    if [ "$s" = broken ]; then echo "Failed to connect to bus: Connection refused" >&2; exit 1; fi
    echo "$s"
    [ "$s" = active ] && exit 0
    exit 3 ;;
  show) echo loaded ;;
  start) echo start >> "$d/controls"; echo active > "$d/state" ;;
  stop) echo stop >> "$d/controls"; echo inactive > "$d/state" ;;
  *) exit 1 ;;
esac
)";
constexpr const char* kPkexecScript = "#!/bin/sh\nexec \"$@\"\n";

void writeScript(const fs::path& path, const char* text) {
    writeFile(path, text);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}
}  // namespace

FakeSystemctl::FakeSystemctl(const fs::path& dir, ScopedEnv& env) : dir_(dir) {
    writeScript(dir_ / "systemctl", kSystemctlScript);
    writeScript(dir_ / "pkexec", kPkexecScript);
    setState("active");
    const char* path = std::getenv("PATH");
    env.set("PATH", dir_.string() + ":" + (path ? path : "/usr/bin:/bin"));
}

void FakeSystemctl::setState(const std::string& state) {
    writeFile(dir_ / "state", state + "\n");
}

std::string FakeSystemctl::state() const {
    std::string text = readFile(dir_ / "state");
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::vector<std::string> FakeSystemctl::controls() const {
    std::vector<std::string> verbs;
    std::istringstream lines(readFile(dir_ / "controls"));
    for (std::string line; std::getline(lines, line);)
        verbs.push_back(line);
    return verbs;
}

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

std::string networkListJson(const std::vector<std::string>& networks) {
    std::string text = "[";
    for (size_t i = 0; i < networks.size(); ++i)
        text += (i ? "," : "") + networks[i];
    return text + "]";
}

void ShellTest::SetUp() {
    ztCtrlInfo.reset();
    ztSaves.clear();
    pointAt(ztCtrlInfo, service_);
    env_.unset("APPDATA");
    env_.set("XDG_DATA_HOME", (temp_.path() / "data").string());
    env_.set("VORNA_SERVICE_HOME", (temp_.path() / "service").string());
    // The program's own settings and the user's token copy stay in the test's folder.
    env_.set("XDG_CONFIG_HOME", (temp_.path() / "config").string());
    env_.set("HOME", (temp_.path() / "user").string());
    fs::create_directories(temp_.path() / "bin");
    systemctl_ = std::make_unique<FakeSystemctl>(temp_.path() / "bin", env_);
    service_.answer("GET", "/network", 200, "[]");
    service_.answer("GET", "/status", 200, R"({"address":"89e92ceee5","online":true})");
    service_.answer("GET", "/peer", 200, "[]");
}

void ShellTest::TearDown() {
    shell_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ztCtrlInfo.reset();
    ztSaves.clear();
}

fs::path ShellTest::savedNetworksFile() const {
    return temp_.path() / "data" / "ZeroTier" / "saved_networks.json";
}

void ShellTest::writeSavedNetworks(
    const std::vector<std::pair<std::string, std::string>>& entries) {
    nlohmann::json file = nlohmann::json::object();
    for (const auto& [id, name] : entries) {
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
    shell_ = std::make_unique<Shell>(*qApp, options);
    w_ = &shell_->mainWindow();
    ctrl_ = &shell_->controlWindow();
    w_->move(600, 300);
    w_->show();
}

void ShellTest::refreshOnce() {
    const RefreshTargets& targets = shell_->refreshTargets();
    applyRefresh(collectRefresh(targets.sources), targets);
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

CustomButton* ShellTest::button(QWidget* list, size_t index) const {
    const auto buttons = listButtons(list);
    return index < buttons.size() ? buttons[index] : nullptr;
}

}  // namespace vorna::test
