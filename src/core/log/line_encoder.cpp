#include "core/log/line_encoder.h"

#include <cstdio>
#include <ctime>

#include "core/log/logger.h"
#include "platform/platform.h"

namespace vorna {

std::string rfc3339Local(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    const platform::LocalTime local = platform::localTime(seconds);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local.calendar);
    const long offset = local.offsetSeconds;
    if (offset == 0)
        return std::string(stamp) + "Z";
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char zone[40];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return std::string(stamp) + zone;
}

std::string consoleTimestamp(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    const platform::LocalTime local = platform::localTime(seconds);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local.calendar);
    return stamp;
}

std::string callerField(std::string_view file, unsigned line) {
    std::string_view tail = file;
    // Both separators: Windows compilers may name sources with backslashes.
    const auto last = file.find_last_of("/\\");
    if (last != std::string_view::npos && last > 0) {
        const auto previous = file.find_last_of("/\\", last - 1);
        if (previous != std::string_view::npos)
            tail = file.substr(previous + 1);
    }
    return std::string(tail) + ":" + std::to_string(line);
}

std::string encodeLogLine(std::chrono::system_clock::time_point when, LogLevel level,
                          std::string_view caller, std::string_view message) {
    std::string line = rfc3339Local(when);
    line += level == LogLevel::Info ? "\tINFO\t" : "\tERROR\t";
    line += caller;
    line += '\t';
    line += message;
    line += '\n';
    return line;
}

}  // namespace vorna
