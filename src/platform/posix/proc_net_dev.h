#pragma once
// Reading the adapter counters of Linux from the kernel's table /proc/net/dev.
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vorna::platform {

// The counters of every interface listed in a /proc/net/dev text.
Result<std::vector<SNetIOStat>> parseProcNetDev(std::string_view text);

// Reads and parses the table at path (normally /proc/net/dev).
Result<std::vector<SNetIOStat>> readProcNetDev(const std::filesystem::path& path);

}  // namespace vorna::platform
