#pragma once
// Names of the log file's backups: "log-2024-03-03T05-03-55.123.log", the UTC time of the
// rotation with milliseconds between the log file's name and its extension; ".gz" is added
// to a compressed backup.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorna {

inline constexpr std::string_view compressedSuffix = ".gz";

// The backup path, beside the log file, for a rotation at the given moment.
std::filesystem::path backupPathFor(const std::filesystem::path& logFile,
                                    std::chrono::system_clock::time_point when);

// A backup's time to the millisecond. Names may carry any year from 0001 to 9999 (a clock set
// wrong, a name made by hand); the system clock's own nanosecond count would overflow outside
// about 1678-2262 and sort such a backup in the wrong place.
using BackupTime = std::chrono::sys_time<std::chrono::milliseconds>;

// The time in a backup's file name (plain or compressed), or none when the name does not have
// exactly the backup form for this log file.
std::optional<BackupTime> backupTimeOf(const std::filesystem::path& logFile,
                                       std::string_view fileName);

}  // namespace vorna
