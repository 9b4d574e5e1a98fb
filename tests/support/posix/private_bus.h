#pragma once
// A private D-Bus daemon, for tests that talk to "the system bus" or "the session bus": it
// listens in a temporary directory and ends with this object.
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace vorna::test {

class PrivateBus {
  public:
    enum class Kind { System, Session };

    // Starts dbus-daemon and returns once it listens; address() is then usable. The socket is
    // "bus" in dir, or in a temporary directory of its own.
    explicit PrivateBus(Kind kind = Kind::System);
    explicit PrivateBus(const std::filesystem::path& dir);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // "unix:path=..." as DBUS_SYSTEM_BUS_ADDRESS and DBUS_SESSION_BUS_ADDRESS want it; empty
    // when the daemon did not start.
    const std::string& address() const { return address_; }

  private:
    void start(const std::filesystem::path& dir, Kind kind);

    TempDir temp_;
    std::filesystem::path dir_;
    pid_t daemon_ = -1;
    std::string address_;
};

}  // namespace vorna::test
