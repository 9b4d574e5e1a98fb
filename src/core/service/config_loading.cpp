#include "core/service/config_loading.h"

#include <cstdio>

#include "core/json/record_codec.h"
#include "core/log/logger.h"
#include "core/service/context.h"
#include "core/service/record_fields.h"
#include "core/service/records_json.h"
#include "core/service/saved_networks_file.h"
#include "core/whole_file.h"
#include "platform/platform.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

Outcome loggedFailure(Error error) {
    LogError(error);
    return std::unexpected(std::move(error));
}

// "json: <what>" about one entry, naming the entry's key.
Error entryError(const std::string& key, const Error& error) {
    std::string_view what = error.text;
    if (what.starts_with("json: "))
        what.remove_prefix(6);
    return Error("json: saved network \"" + key + "\": " + std::string(what), error.kind);
}

void printLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

}  // namespace

ConfigLoadResult ztLoadCfg() {
    ConfigLoadResult result;
    result.message = "Error加载失败:\n\n";
    const fs::path home = platform::serviceHomeDir();
    if (!ztLoadJson(savedNetworksFileName))
        result.message += std::string("E:") + savedNetworksFileName + "\r\n";
    if (!ztLoadClientID(home / "identity.public"))
        result.message += "E:identity.public\r\n";
    if (!ztLoadLocal(home / "local.conf"))
        result.message += "E:local.conf\r\n";
    if (!ztLoadPort(home / "zerotier-one.port"))
        result.message += "E:zerotier-one.port\r\n";
    if (auto token = ztLoadAuth(home / "authtoken.secret"); !token) {
        result.message += "E:authtoken.secret\r\n";
        result.error = token.error();
    }
    result.message += "请确认One已正确安装!!!\r\n";
    return result;
}

Outcome ztLoadJson(std::string_view fileName) {
    auto saved = readSavedNetworksFile(platform::savedNetworksPath(fileName));
    if (!saved)
        return loggedFailure(saved.error());
    if (saved->is_null())
        return {};  // a file holding null has no entries
    for (const auto& [key, value] : saved->items()) {
        printLine(key);
        SZtSave entry;
        // A bad entry is reported and kept with whatever of it could be read.
        if (auto decoded = decodeJsonValue(value, entry); !decoded) {
            LogError(entryError(key, decoded.error()));
        }
        ztSaves.push_back(std::move(entry));
    }
    return {};
}

Outcome ztLoadClientID(const fs::path& path) {
    auto content = readWholeFile(path);
    if (!content)
        return std::unexpected(content.error());
    return {};
}

Outcome ztLoadLocal(const fs::path& path) {
    auto content = readWholeFile(path);
    if (!content)
        return std::unexpected(content.error());
    auto config = decodeLocalConfig(*content);
    if (!config)
        return std::unexpected(config.error());
    ztConfig = std::move(*config);
    return {};
}

Outcome ztLoadPort(const fs::path& path) {
    auto content = readWholeFile(path);
    if (!content)
        return std::unexpected(content.error());
    ztCtrlInfo.BaseURL = "http://127.0.0.1:" + *content;
    return {};
}

Outcome ztLoadAuth(const fs::path& path) {
    auto content = readWholeFile(path);
    if (content) {
        ztCtrlInfo.setToken(std::move(*content));
        return {};
    }
    // The service keeps its token readable by the administrator only; a desktop user may keep
    // a copy of it where the service's own command-line tool looks for one.
    if (const auto copy = platform::userTokenCopyPath()) {
        if (auto copied = readWholeFile(*copy)) {
            ztCtrlInfo.setToken(std::move(*copied));
            return {};
        }
    }
    return std::unexpected(content.error());
}

}  // namespace vorna
