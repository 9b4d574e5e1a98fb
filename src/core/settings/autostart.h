#pragma once
// Starting the program at login, the way this system does it: a desktop entry in the session's
// autostart folder (Linux, autostart_entry.h), or the system's own list of programs started at
// login (Windows' Run key, platform/login_start.h).
#include <filesystem>
#include <memory>
#include <string>

#include "base/error.h"

namespace vorna {

class Autostart {
  public:
    virtual ~Autostart() = default;

    // Whether the program is started at login: the entry is there and in effect (the desktop's
    // or the system's own settings may have switched it off). One that cannot be read counts as
    // absent.
    virtual bool enabled() const = 0;

    // On: starts executable at login from now on; off: no longer.
    virtual Outcome set(bool on, const std::filesystem::path& executable) = 0;
};

// The way of this system: the autostart folder's entry where the session has that folder, else
// the system's list; none where there is neither.
std::unique_ptr<Autostart> userAutostart();

// The desktop entry file (autostart_entry.h).
std::unique_ptr<Autostart> desktopEntryAutostart(std::filesystem::path entryFile);

// The entry of this name in the system's list.
std::unique_ptr<Autostart> loginListAutostart(std::string name);

// The list entry's command line: the executable's path in double quotes, so that a blank in it
// does not split it. A path with a double quote or a control character cannot be written so.
Result<std::string> loginListCommand(const std::filesystem::path& executable);

}  // namespace vorna
