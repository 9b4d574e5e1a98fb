#include "support/posix/fake_notifications.h"

#include <systemd/sd-bus.h>

#include "support/posix/serve_bus.h"

namespace vorna::test {

namespace {

FakeNotifications& notifications(void* userdata) {
    return *static_cast<FakeNotifications*>(userdata);
}

int getCapabilities(sd_bus_message* call, void* userdata, sd_bus_error*) {
    if (notifications(userdata).bodyMarkup())
        return sd_bus_reply_method_return(call, "as", 2, "body", "body-markup");
    return sd_bus_reply_method_return(call, "as", 1, "body");
}

// The image-data hint (iiibiiay): its size and the bytes of its pixels.
int readImage(sd_bus_message* call, FakeNotifications::Notification& note) {
    int code = sd_bus_message_enter_container(call, 'v', "(iiibiiay)");
    if (code >= 0)
        code = sd_bus_message_enter_container(call, 'r', "iiibiiay");
    int rowstride = 0, hasAlpha = 0, bits = 0, channels = 0;
    if (code >= 0) {
        code = sd_bus_message_read(call, "iiibii", &note.imageWidth, &note.imageHeight, &rowstride,
                                   &hasAlpha, &bits, &channels);
    }
    const void* data = nullptr;
    size_t size = 0;
    if (code >= 0)
        code = sd_bus_message_read_array(call, 'y', &data, &size);
    note.imageBytes = size;
    if (code >= 0)
        code = sd_bus_message_exit_container(call);
    if (code >= 0)
        code = sd_bus_message_exit_container(call);
    return code;
}

int notify(sd_bus_message* call, void* userdata, sd_bus_error*) {
    FakeNotifications::Notification note;
    const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    int code = sd_bus_message_read(call, "susss", &app, &note.replacesId, &icon, &summary, &body);
    if (code < 0)
        return code;
    note.appName = app;
    note.appIcon = icon;
    note.summary = summary;
    note.body = body;
    if ((code = sd_bus_message_skip(call, "as")) < 0)
        return code;
    if ((code = sd_bus_message_enter_container(call, 'a', "{sv}")) < 0)
        return code;
    while ((code = sd_bus_message_enter_container(call, 'e', "sv")) > 0) {
        const char* name = nullptr;
        if ((code = sd_bus_message_read(call, "s", &name)) < 0)
            return code;
        note.hints.emplace_back(name);
        if (note.hints.back() == "image-data") {
            code = readImage(call, note);
        } else if (note.hints.back() == "urgency") {
            code = sd_bus_message_read(call, "v", "y", &note.urgency);
        } else {
            code = sd_bus_message_skip(call, "v");
        }
        if (code < 0 || (code = sd_bus_message_exit_container(call)) < 0)
            return code;
    }
    if (code < 0 || (code = sd_bus_message_exit_container(call)) < 0)
        return code;
    return sd_bus_reply_method_return(call, "u", notifications(userdata).keep(std::move(note)));
}

const sd_bus_vtable kNotifications[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetCapabilities", "", "as", getCapabilities, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", notify, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

}  // namespace

FakeNotifications::FakeNotifications(const std::string& address, bool bodyMarkup)
    : bodyMarkup_(bodyMarkup) {
    bus_ = connectToBus(address);
    const bool ready =
        bus_ != nullptr &&
        sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/Notifications",
                                 "org.freedesktop.Notifications", kNotifications, this) >= 0 &&
        sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0) >= 0;
    if (!ready)
        return;
    serving_ = true;
    thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
}

FakeNotifications::~FakeNotifications() {
    thread_ = {};
    if (bus_ != nullptr)
        sd_bus_flush_close_unref(bus_);
}

std::vector<FakeNotifications::Notification> FakeNotifications::received() const {
    std::lock_guard guard(lock_);
    return received_;
}

uint32_t FakeNotifications::keep(Notification notification) {
    std::lock_guard guard(lock_);
    notification.id = notification.replacesId != 0 ? notification.replacesId : ++lastId_;
    received_.push_back(std::move(notification));
    return received_.back().id;
}

void FakeNotifications::serve(std::stop_token stop) {
    serveBus(bus_, stop);
}

}  // namespace vorna::test
