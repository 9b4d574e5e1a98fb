#pragma once
// The program's own small settings file, settings.json in the user's configuration folder:
// the user's choices that outlive a run (whether desktop notifications are shown).
#include <filesystem>

#include "base/error.h"

namespace vorna {

struct UserSettings {
    bool notifications = true;
};

// platform::userConfigDir() / "settings.json".
std::filesystem::path userSettingsPath();

// The settings in file; the defaults for a file that does not exist yet. A file that cannot be
// read or decoded is an error (the caller goes on with the defaults); a member of the wrong
// type keeps its default.
Result<UserSettings> readUserSettings(const std::filesystem::path& file);

// Writes the settings, keeping the members of the file that this version does not know. The
// folder is made when missing; the file is replaced through a rename, never half-written.
// Refused with kind TooLarge, the file left as it is, when such a member nests deeper than 16
// levels or the file would grow past what readUserSettings reads (64 KiB).
Outcome writeUserSettings(const std::filesystem::path& file, const UserSettings& settings);

}  // namespace vorna
