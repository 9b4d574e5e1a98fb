#pragma once
// Installing a file where only the administrator may write (part of the operating-system seam,
// platform.h, kept apart because few callers need it).
#include <filesystem>
#include <optional>
#include <stop_token>

#include "base/error.h"

namespace vorna::platform {

// Copies source onto target with the administrator's rights. On Linux the fixed command
// "pkexec /usr/bin/install -m 0644 -- <source> <target>" (pkexec found on PATH, install by its
// fixed system path), no shell; both paths must be absolute, normalised and free of control
// characters, another is refused before anything runs. On Windows a program that holds the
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
AdminInstallResult installAsAdministrator(const std::filesystem::path& source,
                                          const std::filesystem::path& target,
                                          std::stop_token stop = {});

}  // namespace vorna::platform
