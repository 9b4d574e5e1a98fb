#pragma once
// The desktop entry in the session's autostart folder that starts the program at login, and
// whether the one there is in effect.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorna {

// platform::userAutostartDir() / "<app id>.desktop"; empty where the system has no such
// folder.
std::filesystem::path userAutostartFile();

// The executable as one argument of a desktop entry's Exec key: in double quotes, with the
// characters the entry format reserves escaped. Control characters cannot be written there.
Result<std::string> desktopExecArgument(const std::filesystem::path& executable);

// A desktop entry that starts executable without arguments, skipped by the session once the
// executable is gone (TryExec).
Result<std::string> autostartEntryText(const std::filesystem::path& executable);

// Whether an entry of this text is started at login: its [Desktop Entry] group does not say
// Hidden=true nor X-GNOME-Autostart-enabled=false.
bool autostartEntryEnabled(std::string_view text);

// Whether file exists and is an entry in effect. A file that cannot be read counts as absent.
bool autostartEnabled(const std::filesystem::path& file);

// On: writes the entry for executable into file (a new file renamed over any old one, the
// folder made when missing). Off: removes file; a missing file is no error.
Outcome setAutostart(const std::filesystem::path& file, bool on,
                     const std::filesystem::path& executable);

}  // namespace vorna
