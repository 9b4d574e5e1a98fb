/*
 * Loads and stores the settings as members of one JSON object. Reading and writing both start from
 * readObject, but they treat its error differently: readUserSettings passes it on, while
 * writeUserSettings goes on with an empty object.
 */
#include "core/settings/user_settings.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "core/service/file_replace.h"
#include "core/whole_file.h"
#include "platform/platform.h"

namespace vorna {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kNotifications = "notifications";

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
    // Only this member is set: {"a":1} becomes {"a":1,"notifications":true} with the default
    // settings.
    object[kNotifications] = settings.notifications;

    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec)
        return fail("create " + file.parent_path().string() + ": " + ec.message());
    return replacePrivateFile(file, object.dump(2) + "\n");
}

}  // namespace vorna
