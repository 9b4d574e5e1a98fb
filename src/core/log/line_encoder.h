#pragma once
// The log line: "time<TAB>LEVEL<TAB>caller<TAB>message\n", one entry per line that starts
// without a tab.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace vorna {

enum class LogLevel;

// Local time, RFC 3339 at whole seconds with the local offset ("Z" at zero offset).
std::string rfc3339Local(std::chrono::system_clock::time_point when);

// Local time as the console's diagnostic lines show it: "2024/03/03 13:03:55".
std::string consoleTimestamp(std::chrono::system_clock::time_point when);

// The last two components of a source path and the line: "service/local_api.cpp:42".
std::string callerField(std::string_view file, unsigned line);

// The message as it appears in a line: a line break ("\n" or "\r\n") is followed by a tab, so
// that a continuation never looks like an entry of its own; other controls, DEL and the
// characters that reorder or break text unseen are written as \u001b, \u202e and so on.
// Anything else, invalid UTF-8 included, is kept byte for byte.
std::string logMessageText(std::string_view message);

std::string encodeLogLine(std::chrono::system_clock::time_point when, LogLevel level,
                          std::string_view caller, std::string_view message);

// Turns the parts of one log call into its line.
using LineEncoder = std::function<std::string(std::chrono::system_clock::time_point, LogLevel,
                                              std::string_view caller, std::string_view message)>;

}  // namespace vorna
