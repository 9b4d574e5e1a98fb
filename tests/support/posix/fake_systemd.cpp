/*
 * Plays systemd's manager and one unit over sd-bus, from a thread of its own. The constructor
 * encodes the unit's object path, connects, registers both objects and takes the bus name before
 * it starts that thread; from then on only the thread uses the connection, until the destructor
 * has joined it. The handlers get the object back as userdata and read the state file anew for
 * each question. The call counters are atomic because the handlers raise them on the serving
 * thread while others may read them.
 */
#include "support/posix/fake_systemd.h"

#include <systemd/sd-bus.h>

#include <cerrno>

#include "support/posix/serve_bus.h"
#include "support/temp_dir.h"

namespace vorna::test {

namespace {

constexpr const char* kNoSuchUnit = "org.freedesktop.systemd1.NoSuchUnit";

// Valid because the constructor registers both vtables with this as their userdata.
FakeSystemd& self(void* userdata) {
    return *static_cast<FakeSystemd*>(userdata);
}

// GetUnit answers only for a loaded unit; LoadUnit for any unit of this name.
int unitPathReply(sd_bus_message* call, FakeSystemd& fake, sd_bus_error* error, bool load) {
    const char* name = nullptr;
    // The string read here belongs to the message, so it is not freed and must not outlive the
    // call.
    if (const int code = sd_bus_message_read(call, "s", &name); code < 0)
        return code;
    const std::string state = fake.state();
    // Any other text counts as loaded, "failed" and an empty or unreadable file included. With
    // "inactive", GetUnit answers NoSuchUnit while LoadUnit still returns the path.
    const bool loaded = state != "missing" && state != "inactive";
    if (name != fake.unit() || (!load && !loaded)) {
        // Returns a negative code with error filled in, which sd-bus sends to the caller as the
        // error reply.
        return sd_bus_error_setf(error, kNoSuchUnit, "Unit %s not loaded.", name);
    }
    return sd_bus_reply_method_return(call, "o", fake.unitPath().c_str());
}

int getUnit(sd_bus_message* call, void* userdata, sd_bus_error* error) {
    self(userdata).noteGetUnit();
    return unitPathReply(call, self(userdata), error, false);
}

int loadUnit(sd_bus_message* call, void* userdata, sd_bus_error* error) {
    return unitPathReply(call, self(userdata), error, true);
}

int activeState(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                void* userdata, sd_bus_error*) {
    self(userdata).noteActiveStateRead();
    const std::string state = self(userdata).state();
    // "missing" is a word of the state file, not an ActiveState, so it is told as "inactive";
    // loadState() is what tells the two apart.
    return sd_bus_message_append(reply, "s", state == "missing" ? "inactive" : state.c_str());
}

int loadState(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
              sd_bus_error*) {
    return sd_bus_message_append(reply, "s",
                                 self(userdata).state() == "missing" ? "not-found" : "loaded");
}

const sd_bus_vtable kManager[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetUnit", "s", "o", getUnit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("LoadUnit", "s", "o", loadUnit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kUnit[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("ActiveState", "s", activeState, 0, 0),
    SD_BUS_PROPERTY("LoadState", "s", loadState, 0, 0),
    SD_BUS_VTABLE_END,
};

}  // namespace

FakeSystemd::FakeSystemd(const std::string& address, std::string unit,
                         std::filesystem::path stateFile)
    : unit_(std::move(unit)), stateFile_(std::move(stateFile)) {
    char* path = nullptr;
    // Characters not allowed in an object path are escaped: "a-b.service" ends the path as
    // "a_2db_2eservice". On failure nothing is connected and serving() stays false.
    if (sd_bus_path_encode("/org/freedesktop/systemd1/unit", unit_.c_str(), &path) < 0)
        return;
    unitPath_ = path;
    std::free(path);
    bus_ = connectToBus(address);
    // The name is requested last, so that a client that sees it on the bus finds both objects
    // already in place.
    const bool ready =
        bus_ != nullptr &&
        sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/systemd1",
                                 "org.freedesktop.systemd1.Manager", kManager, this) >= 0 &&
        sd_bus_add_object_vtable(bus_, nullptr, unitPath_.c_str(), "org.freedesktop.systemd1.Unit",
                                 kUnit, this) >= 0 &&
        sd_bus_request_name(bus_, "org.freedesktop.systemd1", 0) >= 0;
    if (!ready)
        return;
    serving_ = true;
    thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
}

FakeSystemd::~FakeSystemd() {
    // Must come before the connection is released, as serve() uses bus_ until it returns. Does
    // nothing when the constructor gave up before starting the thread.
    thread_ = {};  // asks the thread to stop and joins it
    if (bus_ != nullptr)
        sd_bus_flush_close_unref(bus_);
}

std::string FakeSystemd::state() const {
    std::string text = readFile(stateFile_);
    // Only the end is trimmed, so that "active\n", as a shell's echo writes it, compares equal to
    // "active".
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

void FakeSystemd::serve(std::stop_token stop) {
    serveBus(bus_, stop);
}

}  // namespace vorna::test
