#pragma once
// Installing a file where only the administrator may write (part of the operating-system seam,
// platform.h, kept apart because few callers need it).
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string_view>

#include "base/error.h"

namespace vorna::platform {

// Writes content as target with the administrator's rights. The content is handed over as
// bytes, never as a path the administrator's side would open: nothing can swap the file for a
// link to another between the caller's check and the install. On Linux the fixed command
// "pkexec /usr/bin/install -m 0644 -T -- /dev/stdin <target>" (pkexec found on PATH, install
// by its fixed system path), no shell, its standard input a sealed in-memory copy of content;
// target must be absolute, normalised and free of control characters, another is refused
// before anything runs. On Windows a program that holds the
// rights writes target itself (a new file beside it, renamed over it); otherwise it starts its
// own helper through the consent prompt ("<vorna.exe> --vorna-admin install-planet"), hands it
// the content, and the helper installs it as the standard service folder's planet file, the
// only target it takes. refused: the user dismissed the password dialog or the prompt, or is
// not allowed; nothing was changed.
struct AdminInstallResult {
    bool refused = false;
    std::optional<Error> error;
};
// A stop request kills pkexec (waiting for the password dialog) and reaps it: an error.
AdminInstallResult installAsAdministrator(std::string_view content,
                                          const std::filesystem::path& target,
                                          std::stop_token stop = {});

}  // namespace vorna::platform
