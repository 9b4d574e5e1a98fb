#pragma once
// Installing a file where only the administrator may write (part of the operating-system seam,
// platform.h, kept apart because few callers need it).
#include <filesystem>
#include <optional>
#include <stop_token>

#include "base/error.h"

namespace vorna::platform {

// Copies source onto target, mode 0644, with the administrator's rights: on Linux the fixed
// command "pkexec /usr/bin/install -m 0644 -- <source> <target>" (pkexec found on PATH, install
// by its fixed system path), no shell. Both paths must be absolute, normalised and free of
// control characters; another is refused before anything runs. refused: the user dismissed the
// password dialog or is not allowed; nothing was changed. Not offered on Windows, where the program
// runs with the rights it needs.
struct AdminInstallResult {
    bool refused = false;
    std::optional<Error> error;
};
// A stop request kills pkexec (waiting for the password dialog) and reaps it: an error.
AdminInstallResult installAsAdministrator(const std::filesystem::path& source,
                                          const std::filesystem::path& target,
                                          std::stop_token stop = {});

}  // namespace vorna::platform
