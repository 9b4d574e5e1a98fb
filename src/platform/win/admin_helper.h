#pragma once
// What needs the administrator's rights on Windows and is more than one system command: the
// program starts a copy of itself through the consent prompt with a fixed command line
// ("<vorna.exe> --vorna-admin read-service-token" or "... install-planet"), and that copy does
// the one action on the service's standard folder and nothing else. The two talk over the
// channel of admin_channel.h: the token goes back to the program, which writes the user's copy
// itself; the planet file's content comes from the program, so the helper reads nothing the
// user names.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/admin_install.h"
#include "platform/platform.h"
#include "platform/win/admin_channel.h"
#include "platform/win/elevation.h"

namespace vorna::platform::win {

enum class AdminAction { ReadServiceToken, InstallPlanet };

// The command line's parameters for action: "--vorna-admin read-service-token", ...
std::wstring adminParameters(AdminAction action);

// The action a command line asks for: exactly the switch and one of the actions' words.
std::optional<AdminAction> adminActionOf(int argc, const char* const* argv);

// The helper's exit codes.
inline constexpr int kAdminDone = 0;
inline constexpr int kAdminFailed = 1;      // the reply says why
inline constexpr int kAdminNoChannel = 2;   // no program to reply to
inline constexpr int kAdminBadRequest = 3;  // the request is not the action's

// The helper: connects to the program that started it, does action on the files of
// serviceHome (the standard one when the program runs it) and replies. Its exit code.
int performAdminAction(AdminAction action, const std::filesystem::path& serviceHome);

// The program's side, with the helper program and its parameters given (the program passes
// itself and adminParameters).
AdminTokenRead readTokenThroughHelper(const std::filesystem::path& helper,
                                      std::wstring_view parameters);
AdminInstallResult installThroughHelper(const std::filesystem::path& helper,
                                        std::wstring_view parameters, std::string_view content);

// The largest file the helper installs: planet files are a few KiB.
inline constexpr size_t kAdminInstallLimit = 16u << 20;

}  // namespace vorna::platform::win
