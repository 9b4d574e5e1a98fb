#pragma once
// The system's own per-user list of programs it starts at login, where it keeps one apart from
// files (part of the operating-system seam, platform.h, kept apart because one caller needs
// it): on Windows the Run key of the current user
// (HKCU\Software\Microsoft\Windows\CurrentVersion\Run). Linux has none; its sessions read the
// desktop entries in userAutostartDir().
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorna::platform {

// Whether this system keeps such a list.
bool hasLoginStartList();

struct LoginStartEntry {
    std::string command;  // the command line, UTF-8
    // The system's own startup settings (the Startup tab of Windows' Task Manager) keep the
    // entry from starting.
    bool switchedOff = false;
};

// The entry of this name; none when there is none.
Result<std::optional<LoginStartEntry>> readLoginStart(std::string_view name);

// Writes the entry and takes away a switched-off mark of the system's settings: the program
// starts at the next login.
Outcome writeLoginStart(std::string_view name, std::string_view command);

// Removes the entry and the system's mark for it; a missing entry is no error.
Outcome removeLoginStart(std::string_view name);

}  // namespace vorna::platform
