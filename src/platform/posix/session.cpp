// The desktop session on Linux: the display that tells a user's sessions apart, and the peer of
// a local socket.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/platform.h"

namespace vorna::platform {

std::optional<std::filesystem::path> instanceLockFolder() {
    return std::nullopt;
}

std::string sessionInstanceKey() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    std::string display = wayland != nullptr && *wayland != '\0' ? wayland
                          : x11 != nullptr                       ? x11
                                                                 : "";
    if (display.empty())
        return "none";
    // Part of a file name: WAYLAND_DISPLAY may be a path.
    for (char& c : display) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!plain)
            c = '_';
    }
    return display;
}

Result<bool> localServerIsThisUser(intptr_t descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return fail("getsockopt SO_PEERCRED: " + errnoText(errno));
    return peer.uid == ::geteuid();
}

std::optional<size_t> trayToolTipLimit() {
    return std::nullopt;
}

}  // namespace vorna::platform
