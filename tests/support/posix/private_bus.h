#pragma once
// A private D-Bus daemon of the system kind, for tests that talk to "the system bus": it
// listens in a temporary directory and ends with this object.
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace vorna::test {

class PrivateBus {
  public:
    // Starts dbus-daemon and returns once it listens; address() is then usable. The socket is
    // "bus" in dir, or in a temporary directory of its own.
    PrivateBus();
    explicit PrivateBus(const std::filesystem::path& dir);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // "unix:path=..." as DBUS_SYSTEM_BUS_ADDRESS wants it; empty when the daemon did not start.
    const std::string& address() const { return address_; }

  private:
    void start(const std::filesystem::path& dir);

    TempDir temp_;
    std::filesystem::path dir_;
    pid_t daemon_ = -1;
    std::string address_;
};

}  // namespace vorna::test
