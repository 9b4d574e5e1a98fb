#include "core/log/line_encoder.h"

#include <cstdio>
#include <ctime>

#include "base/utf8.h"
#include "core/log/logger.h"
#include "platform/platform.h"

namespace vorna {

namespace {

// Characters that would let a value pass for something it is not when the log is read in a
// terminal or an editor: C0 controls but the tab, DEL, C1 controls (NEL breaks lines in some
// viewers), the line and paragraph separators, and the bidirectional embeddings, overrides and
// isolates that reorder what follows them.
bool isHiddenEffect(char32_t code) {
    return (code < 0x20 && code != '\t') || (code >= 0x7F && code <= 0x9F) || code == 0x2028 ||
           code == 0x2029 || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

void appendEscaped(std::string& out, char32_t code) {
    // Room for the widest code point the format can print ("\\u" and eight digits), not only
    // for the ones escaped today: g++ checks the buffer against every value of the type.
    char escaped[16];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(code));
    out += escaped;
}

}  // namespace

std::string logMessageText(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (size_t i = 0; i < message.size();) {
        // Plain ASCII goes through as it is; only what could hide or forge gets rewritten.
        const auto byte = static_cast<unsigned char>(message[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += message[i++];
            continue;
        }
        if (message[i] == '\n' || message.substr(i, 2) == "\r\n") {
            // A line break continues the entry on a line that starts with a tab, where no
            // entry can start.
            const size_t length = message[i] == '\n' ? 1 : 2;
            out.append(message.substr(i, length));
            out += '\t';
            i += length;
            continue;
        }
        const Utf8Char ch = decodeUtf8At(message, i);
        if (!isInvalidByte(ch) && isHiddenEffect(ch.codePoint)) {
            appendEscaped(out, ch.codePoint);
        } else {
            out.append(message.substr(i, ch.length));
        }
        i += ch.length;
    }
    return out;
}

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
    line += logMessageText(message);
    line += '\n';
    return line;
}

}  // namespace vorna
