#pragma once
// A stand-in for systemd on a (private) bus: it owns org.freedesktop.systemd1 and answers
// GetUnit, LoadUnit and the unit's LoadState and ActiveState for one unit, as systemd does.
// The state is read from a file on every question, so a fake systemctl that starts and stops
// by writing that file moves both.
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

struct sd_bus;

namespace vorna::test {

class FakeSystemd {
  public:
    // Serves unit (e.g. "zerotier-one.service") on the bus at address. The state file holds an
    // ActiveState ("active", "inactive", "failed", ...) or "missing" for a unit that does not
    // exist. Like systemd, it unloads a unit that is inactive: GetUnit then answers NoSuchUnit.
    FakeSystemd(const std::string& address, std::string unit, std::filesystem::path stateFile);
    ~FakeSystemd();
    FakeSystemd(const FakeSystemd&) = delete;
    FakeSystemd& operator=(const FakeSystemd&) = delete;

    // False when it could not connect or take the name.
    bool serving() const { return serving_; }

    // The state as the file says, without surrounding blanks.
    std::string state() const;
    const std::string& unit() const { return unit_; }
    const std::string& unitPath() const { return unitPath_; }
    // The calls of GetUnit and of the unit's ActiveState answered so far.
    int getUnitCalls() const { return getUnitCalls_; }
    int activeStateReads() const { return activeStateReads_; }
    void noteGetUnit() { ++getUnitCalls_; }
    void noteActiveStateRead() { ++activeStateReads_; }

  private:
    void serve(std::stop_token stop);

    std::string unit_;
    std::string unitPath_;
    std::filesystem::path stateFile_;
    ::sd_bus* bus_ = nullptr;
    std::atomic<bool> serving_ = false;
    std::atomic<int> getUnitCalls_ = 0;
    std::atomic<int> activeStateReads_ = 0;
    std::jthread thread_;
};

}  // namespace vorna::test
