#include "core/settings/autostart_entry.h"

#include <system_error>

#include "base/text.h"
#include "core/build_settings.h"
#include "core/directories.h"
#include "core/service/file_replace.h"
#include "core/whole_file.h"
#include "platform/platform.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

// A value of the entry format's string type: a backslash is written as two.
std::string escapedValue(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

bool hasControlCharacter(std::string_view text) {
    for (const char c : text) {
        // Without the cast, the bytes of a UTF-8 letter would be negative where char is signed,
        // and would count as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    }
    return false;
}

// A line of a desktop entry, or one side of its "=", without the blanks around it.
std::string_view withoutBlanks(std::string_view text) {
    return trimmed(text, " \t\r");
}

}  // namespace

fs::path userAutostartFile() {
    const auto folder = platform::userAutostartDir();
    return folder ? *folder / (std::string(build::appId) + ".desktop") : fs::path();
}

Result<std::string> desktopExecArgument(const fs::path& executable) {
    const std::string path = executable.string();
    if (path.empty() || hasControlCharacter(path))
        return fail("\"" + path + "\" cannot be named in a desktop entry");
    // Inside double quotes ", `, $ and \ take a backslash; % is the field-code sign.
    std::string quoted = "\"";
    // For a$b the loop gives a\$b, and escapedValue then makes it a\\$b; 50% becomes 50%% and has
    // no backslash to double.
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    quoted += '"';
    // The string type's own escaping applies on top (a literal backslash becomes four).
    return escapedValue(quoted);
}

Result<std::string> autostartEntryText(const fs::path& executable) {
    auto exec = desktopExecArgument(executable);
    if (!exec)
        return std::unexpected(exec.error());
    // TryExec holds a plain path, not a command line, so it takes only the string escaping,
    // without quotes or doubled percent signs. The control character check made for Exec covers it
    // too, as both come from the same path; a line feed there would start a new line of the entry.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=VORNA\n"
           "Comment=ZeroTier One companion in the tray\n"
           "Exec=" +
           *exec +
           "\n"
           "TryExec=" +
           escapedValue(executable.string()) +
           "\n"
           "Icon=" +
           build::appId +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool autostartEntryEnabled(std::string_view text) {
    bool inMainGroup = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = withoutBlanks(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inMainGroup || equals == std::string_view::npos)
            continue;
        const std::string_view key = withoutBlanks(line.substr(0, equals));
        const std::string_view value = withoutBlanks(line.substr(equals + 1));
        if (key == "Hidden" && value == "true")
            return false;
        if (key == "X-GNOME-Autostart-enabled" && value == "false")
            return false;
    }
    return true;
}

bool autostartEnabled(const fs::path& file) {
    if (file.empty())
        return false;
    const auto text = readWholeFile(file, smallFileLimit);
    return text && autostartEntryEnabled(*text);
}

Outcome setAutostart(const fs::path& file, bool on, const fs::path& executable) {
    std::error_code ec;
    if (!on) {
        // Removing a missing file leaves ec clear, so switching off twice succeeds both times.
        fs::remove(file, ec);
        if (ec)
            return fail("remove " + file.string() + ": " + ec.message());
        return {};
    }
    // The text is made before the disk is touched: a path that cannot be written in an entry
    // leaves folder and old file as they were.
    auto text = autostartEntryText(executable);
    if (!text)
        return std::unexpected(text.error());
    if (const std::error_code made = createDirectories(file.parent_path(), fs::perms(0700)); made)
        return fail("create " + file.parent_path().string() + ": " + made.message());
    return replacePrivateFile(file, *text);
}

}  // namespace vorna
