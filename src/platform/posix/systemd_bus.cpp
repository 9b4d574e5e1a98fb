#include "platform/posix/systemd_bus.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/posix/sd_bus_handles.h"

namespace vorna::platform::posix {

namespace {

constexpr const char* kSystemd = "org.freedesktop.systemd1";
constexpr const char* kManagerPath = "/org/freedesktop/systemd1";
constexpr const char* kManager = "org.freedesktop.systemd1.Manager";
constexpr const char* kUnit = "org.freedesktop.systemd1.Unit";
constexpr const char* kNoSuchUnit = "org.freedesktop.systemd1.NoSuchUnit";
// A system bus on which no systemd answers (a container with its own D-Bus, say): no unit of
// any name is managed there.
constexpr const char* kNoSystemd = "org.freedesktop.DBus.Error.ServiceUnknown";
constexpr const char* kStandardSocket = "/run/dbus/system_bus_socket";
// A systemd that does not answer must not hold up the refresh for sd-bus's default 25 s.
constexpr uint64_t kCallTimeoutMicroseconds = 5'000'000;

// sd-bus objects belong to one thread at a time: each thread that asks keeps its own
// connection, with the address it was opened for (tests move the system bus).
struct KeptConnection {
    Bus bus;
    std::string address;
    bool lost = false;  // the last call lost it
    // The unit whose last state was "active", and its object path. systemd keeps an active unit
    // loaded under the same path, so the next query asks its state there at once: one call a
    // refresh instead of two while the service runs.
    std::string activeUnit;
    std::string activePath;
};
thread_local KeptConnection kept;

std::string configuredAddress() {
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    return address == nullptr ? std::string() : std::string(address);
}

Result<sd_bus*> connection() {
    std::string address = configuredAddress();
    if (kept.bus && kept.address == address && sd_bus_is_open(kept.bus.get()) > 0)
        return kept.bus.get();
    kept = {};
    sd_bus* bus = nullptr;
    if (const int code = sd_bus_open_system(&bus); code < 0) {
        return fail(std::string("system bus: ") + std::strerror(-code));
    }
    kept.bus.reset(bus);
    kept.address = std::move(address);
    sd_bus_set_method_call_timeout(bus, kCallTimeoutMicroseconds);
    return bus;
}

// A call that failed without an answer from the other side may have lost the connection
// (the bus restarted): it is dropped, and the query tries once more on a new one.
void dropLostConnection() {
    if (kept.bus && sd_bus_is_open(kept.bus.get()) <= 0) {
        kept.bus.reset();
        kept.lost = true;
    }
}

// The object path of the unit from GetUnit or LoadUnit; absent from GetUnit for a unit that
// is not loaded.
struct UnitPath {
    std::string path;
    bool notLoaded = false;
};

Result<UnitPath> unitPath(sd_bus* bus, const char* method, const std::string& unit) {
    BusError error;
    sd_bus_message* reply = nullptr;
    const int code = sd_bus_call_method(bus, kSystemd, kManagerPath, kManager, method, &error.error,
                                        &reply, "s", unit.c_str());
    const Message kept(reply);
    if (code < 0) {
        if (sd_bus_error_has_name(&error.error, kNoSuchUnit) ||
            sd_bus_error_has_name(&error.error, kNoSystemd))
            return UnitPath{{}, true};
        dropLostConnection();
        return fail(std::string(method) + " " + unit + ": " + busErrorReason(error, code));
    }
    const char* path = nullptr;
    if (const int read = sd_bus_message_read(reply, "o", &path); read < 0) {
        return fail(std::string(method) + " " + unit + ": " + std::strerror(-read));
    }
    return UnitPath{path, false};
}

Result<std::string> unitProperty(sd_bus* bus, const std::string& unit, const std::string& path,
                                 const char* name) {
    BusError error;
    char* value = nullptr;
    const int code =
        sd_bus_get_property_string(bus, kSystemd, path.c_str(), kUnit, name, &error.error, &value);
    if (code < 0) {
        dropLostConnection();
        return fail(unit + " " + name + ": " + busErrorReason(error, code));
    }
    std::string text(value);
    std::free(value);
    return text;
}

}  // namespace

bool systemBusConfigured() {
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (address != nullptr && *address != '\0')
        return true;
    return ::access(kStandardSocket, F_OK) == 0;
}

namespace {

Result<std::optional<std::string>> askOnce(const std::string& unit) {
    const auto bus = connection();
    if (!bus)
        return std::unexpected(bus.error());
    if (!kept.activePath.empty() && kept.activeUnit == unit) {
        auto active = unitProperty(*bus, unit, kept.activePath, "ActiveState");
        if (active && *active == "active")
            return std::optional<std::string>(std::move(*active));
        // Any other answer is taken the long way, which also tells a unit that was unloaded
        // (or is missing) from a stopped one.
        kept.activeUnit.clear();
        kept.activePath.clear();
        if (!active && kept.lost)
            return std::unexpected(active.error());
    }
    auto path = unitPath(*bus, "GetUnit", unit);
    if (!path)
        return std::unexpected(path.error());
    if (path->notLoaded) {
        // systemd unloads a unit that is stopped and wanted by nothing: loading it tells a
        // stopped unit from one that does not exist.
        path = unitPath(*bus, "LoadUnit", unit);
        if (!path)
            return std::unexpected(path.error());
        if (path->notLoaded)
            return std::optional<std::string>();
        const auto loadState = unitProperty(*bus, unit, path->path, "LoadState");
        if (!loadState)
            return std::unexpected(loadState.error());
        if (*loadState == "not-found")
            return std::optional<std::string>();
    }
    auto active = unitProperty(*bus, unit, path->path, "ActiveState");
    if (!active)
        return std::unexpected(active.error());
    if (*active == "active") {
        kept.activeUnit = unit;
        kept.activePath = path->path;
    }
    return std::optional<std::string>(std::move(*active));
}

}  // namespace

Result<std::optional<std::string>> systemdUnitActiveState(std::string_view unitName) {
    const std::string unit = std::string(unitName) + ".service";
    kept.lost = false;
    auto answer = askOnce(unit);
    if (!answer && kept.lost)
        answer = askOnce(unit);
    return answer;
}

}  // namespace vorna::platform::posix
