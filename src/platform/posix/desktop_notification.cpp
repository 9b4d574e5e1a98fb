// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications) on the session bus, with libsystemd's sd-bus.
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/sd_bus_handles.h"

namespace vorna::platform {

namespace {

using posix::Bus;
using posix::BusError;
using posix::Message;

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// A notification service that does not answer must not hold a notification for sd-bus's
// default 25 s (the service may also be started on demand, which takes a moment).
constexpr uint64_t kCallTimeoutMicroseconds = 3'000'000;

// Whether the service reads markup in the body: then the program's texts (network names from
// the service among them) are escaped, so that none is taken for markup.
bool readsBodyMarkup(sd_bus* bus) {
    BusError error;
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(bus, kService, kPath, kInterface, "GetCapabilities", &error.error,
                           &reply, "") < 0) {
        return true;  // assume the stricter case
    }
    const Message kept(reply);
    if (sd_bus_message_enter_container(reply, 'a', "s") < 0)
        return true;
    const char* capability = nullptr;
    while (sd_bus_message_read(reply, "s", &capability) > 0) {
        if (std::strcmp(capability, "body-markup") == 0)
            return true;
    }
    return false;
}

std::string escapedMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

int appendHints(sd_bus_message* call, const DesktopNotification& notification) {
    int code = sd_bus_message_open_container(call, 'a', "{sv}");
    // Urgency: 1 normal, 2 critical.
    const uint8_t urgency = notification.critical ? 2 : 1;
    if (code >= 0)
        code = sd_bus_message_append(call, "{sv}", "urgency", "y", urgency);
    if (code >= 0 && !notification.desktopEntry.empty()) {
        code = sd_bus_message_append(call, "{sv}", "desktop-entry", "s",
                                     notification.desktopEntry.c_str());
    }
    const NotificationImage& image = notification.image;
    const size_t bytes = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
    if (code >= 0 && image.width > 0 && image.height > 0 && image.rgba.size() == bytes) {
        // The icon itself, for a program that is not installed with an icon theme entry.
        code = sd_bus_message_open_container(call, 'e', "sv");
        if (code >= 0)
            code = sd_bus_message_append(call, "s", "image-data");
        if (code >= 0)
            code = sd_bus_message_open_container(call, 'v', "(iiibiiay)");
        if (code >= 0)
            code = sd_bus_message_open_container(call, 'r', "iiibiiay");
        if (code >= 0) {
            code = sd_bus_message_append(call, "iiibii", image.width, image.height, image.width * 4,
                                         1, 8, 4);
        }
        if (code >= 0)
            code = sd_bus_message_append_array(call, 'y', image.rgba.data(), image.rgba.size());
        for (int level = 0; level < 3 && code >= 0; ++level)
            code = sd_bus_message_close_container(call);
    }
    if (code >= 0)
        code = sd_bus_message_close_container(call);
    return code;
}

}  // namespace

Result<uint32_t> showDesktopNotification(const DesktopNotification& notification) {
    sd_bus* opened = nullptr;
    if (const int code = sd_bus_open_user(&opened); code < 0)
        return fail(std::string("session bus: ") + std::strerror(-code));
    const Bus bus(opened);
    sd_bus_set_method_call_timeout(opened, kCallTimeoutMicroseconds);

    const bool markup = readsBodyMarkup(opened);
    const std::string body = markup ? escapedMarkup(notification.body) : notification.body;

    sd_bus_message* created = nullptr;
    int code =
        sd_bus_message_new_method_call(opened, &created, kService, kPath, kInterface, "Notify");
    if (code < 0)
        return fail(std::string("Notify: ") + std::strerror(-code));
    const Message call(created);
    code = sd_bus_message_append(created, "susss", notification.appName.c_str(),
                                 notification.replacesId, notification.appIcon.c_str(),
                                 notification.summary.c_str(), body.c_str());
    if (code >= 0)
        code = sd_bus_message_append(created, "as", 0);  // no actions
    if (code >= 0)
        code = appendHints(created, notification);
    if (code >= 0)
        code = sd_bus_message_append(created, "i", -1);  // the service's own time-out
    if (code < 0)
        return fail(std::string("Notify: ") + std::strerror(-code));

    BusError error;
    sd_bus_message* reply = nullptr;
    code = sd_bus_call(opened, created, 0, &error.error, &reply);
    const Message kept(reply);
    if (code < 0)
        return fail(std::string(kService) + ": " + posix::busErrorReason(error, code));
    uint32_t id = 0;
    if (const int read = sd_bus_message_read(reply, "u", &id); read < 0)
        return fail(std::string(kService) + ": " + std::strerror(-read));
    return id;
}

}  // namespace vorna::platform
