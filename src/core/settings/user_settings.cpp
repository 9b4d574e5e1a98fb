#include "core/settings/user_settings.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>
#include <vector>

#include "core/service/file_replace.h"
#include "core/whole_file.h"
#include "platform/platform.h"

namespace vorna {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kNotifications = "notifications";

// Members of other versions are written back as they were, but not at any depth: each level
// indents every line below it, so a deeply nested member makes the written file grow with the
// square of its depth (a 22 KB file of nested brackets became 240 MB). The program's own
// settings are flat; no version nests anywhere near this.
constexpr size_t keptDepthLimit = 16;

// How deeply value nests: 0 for a number or text, 1 for an object or array of those, and so on.
// Walked without recursion, so no depth of the file can exhaust the stack.
size_t nestingDepth(const json& value) {
    size_t deepest = 0;
    std::vector<std::pair<const json*, size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [at, depth] = pending.back();
        pending.pop_back();
        if (!at->is_structured())
            continue;
        deepest = std::max(deepest, depth + 1);
        for (const json& inner : *at)
            pending.emplace_back(&inner, depth + 1);
    }
    return deepest;
}

// The file's object, or an error; an empty object for a file that does not exist.
Result<json> readObject(const fs::path& file) {
    std::error_code ec;
    // When the existence check itself fails, the read below is still tried, so a file that cannot
    // be examined is not taken for a missing one.
    if (!fs::exists(file, ec) && !ec)
        return json::object();
    auto content = readWholeFile(file, smallFileLimit);
    if (!content)
        return std::unexpected(content.error());
    // With exceptions off, bad syntax gives a discarded value, which is no object either, so one
    // check catches both cases.
    json parsed = json::parse(*content, nullptr, false);
    if (!parsed.is_object())
        return fail("read " + file.string() + ": not a JSON object");
    return parsed;
}

}  // namespace

fs::path userSettingsPath() {
    return platform::userConfigDir() / "settings.json";
}

Result<UserSettings> readUserSettings(const fs::path& file) {
    auto object = readObject(file);
    if (!object)
        return std::unexpected(object.error());
    UserSettings settings;
    if (const auto member = object->find(kNotifications);
        member != object->end() && member->is_boolean())
        settings.notifications = member->get<bool>();
    return settings;
}

Outcome writeUserSettings(const fs::path& file, const UserSettings& settings) {
    // Members written by another version stay; a file that does not decode is replaced.
    json object = readObject(file).value_or(json::object());
    const auto refused = [&file](const std::string& why) {
        return fail("write " + file.string() + ": the file is kept as it is: " + why,
                    ErrorKind::TooLarge);
    };
    // The file's own object is the first level.
    if (nestingDepth(object) > keptDepthLimit + 1) {
        return refused("a member of another version nests deeper than " +
                       std::to_string(keptDepthLimit) + " levels");
    }
    object[kNotifications] = settings.notifications;
    const std::string text = object.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    // What the next start could not read is not written.
    if (text.size() > smallFileLimit)
        return refused("it would be larger than " + std::to_string(smallFileLimit) + " bytes");

    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec)
        return fail("create " + file.parent_path().string() + ": " + ec.message());
    return replacePrivateFile(file, text);
}

}  // namespace vorna
