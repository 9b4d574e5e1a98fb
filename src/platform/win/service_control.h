#pragma once
// The ZeroTier One Windows service through the system's own net.exe and sc.exe, named by their
// place in the system folder: nothing on PATH chooses what runs, least of all with the
// administrator's rights.
#include <filesystem>
#include <string_view>

#include "platform/platform.h"

namespace vorna::platform::win {

inline constexpr std::string_view kServiceName = "ZeroTierOneService";

// "net <verb> ZeroTierOneService" with the program at net; verb is "start" or "stop". An
// elevated process runs it directly, its output captured; any other asks for the rights through
// the consent prompt and reads only its exit code. A dismissed prompt is an error that says so.
CommandResult controlService(std::string_view verb, const std::filesystem::path& net,
                             bool elevated);

// "sc query ZeroTierOneService" with the program at sc; a service it does not know is an
// ErrorKind::NoSuchService.
CommandResult queryService(const std::filesystem::path& sc);

}  // namespace vorna::platform::win
