#pragma once
// Paths on a command line that runs with the administrator's rights (through pkexec).
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/text.h"

namespace vorna::platform::posix {

// Whether path may stand on such a command line as it is: absolute, so it can never read as an
// option (a service home of "-t<dir>" would), normalised, so no ".." leads out of the folder it
// names, and free of control characters, which the password dialog would not show as they are.
inline bool isPlainAdminPath(const std::filesystem::path& path) {
    const std::string& text = path.native();
    if (!path.is_absolute() || path != path.lexically_normal())
        return false;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

// The refusal of a path that is not plain; role names what it is ("the service home").
inline Error unplainAdminPath(std::string_view role, const std::filesystem::path& path) {
    return Error(std::string(role) + " \"" + escapedControls(path.native()) +
                 "\" is not an absolute, normalised path");
}

}  // namespace vorna::platform::posix
