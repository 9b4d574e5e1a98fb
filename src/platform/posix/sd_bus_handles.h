#pragma once
// Owners of libsystemd's sd-bus objects, for the code that talks over D-Bus (systemd on the
// system bus, the notification service on the session bus).
#include <systemd/sd-bus.h>

#include <cstring>
#include <memory>
#include <string>

namespace vorna::platform::posix {

struct BusDeleter {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusDeleter>;

struct MessageDeleter {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageDeleter>;

struct BusError {
    // What SD_BUS_ERROR_NULL spells as a C compound literal, which clang refuses in C++.
    sd_bus_error error = {nullptr, nullptr, 0};
    BusError() = default;
    BusError(const BusError&) = delete;
    BusError& operator=(const BusError&) = delete;
    ~BusError() { sd_bus_error_free(&error); }
};

// The other side's error message, or the description of the call's negative errno code.
inline std::string busErrorReason(const BusError& error, int code) {
    if (sd_bus_error_is_set(&error.error) && error.error.message != nullptr)
        return error.error.message;
    return std::strerror(-code);
}

}  // namespace vorna::platform::posix
