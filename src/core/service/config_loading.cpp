#include "core/service/config_loading.h"

#include <cstdio>

#include "base/text.h"
#include "core/json/record_codec.h"
#include "core/log/logger.h"
#include "core/service/context.h"
#include "core/service/file_replace.h"
#include "core/service/record_fields.h"
#include "core/service/records_json.h"
#include "core/service/saved_networks_file.h"
#include "core/service/token_copy.h"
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
    return Error("json: saved network \"" + escapedControls(key, "\"") + "\": " + std::string(what),
                 error.kind);
}

Result<std::string> portFrom(const fs::path& path, std::string_view content) {
    // The service writes the file without white space, but an editor or `echo` ends it with a
    // line break.
    const std::string_view port = trimmed(content);
    unsigned value = 0;
    bool valid = !port.empty() && port.size() <= 5;
    for (const char c : port) {
        valid = valid && isDecimalDigit(c);
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (!valid || value == 0 || value > 65535)
        return fail("read " + path.string() + ": not a port number from 1 to 65535",
                    ErrorKind::BadAnswer);
    return std::string(port);
}

// The error never shows the file's content, which may be a token after all.
Result<std::string> tokenFile(const fs::path& path) {
    auto content = readWholeFile(path, smallFileLimit);
    if (!content)
        return std::unexpected(content.error());
    auto token = tokenIn(*content);
    if (!token)
        return fail("read " + path.string() + ": " + token.error().text, token.error().kind);
    return token;
}

void printLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

}  // namespace

ConfigLoadResult ztLoadCfg() {
    ConfigLoadResult result;
    const auto failed = [&result](const std::string& file) {
        result.message += "E:" + file + "\r\n";
        result.failedFiles.push_back(file);
    };
    result.message = "Error加载失败:\n\n";
    const fs::path home = platform::serviceHomeDir();
    if (!ztLoadJson(savedNetworksFileName))
        failed(savedNetworksFileName);
    if (!ztLoadClientID(home / "identity.public"))
        failed("identity.public");
    if (!ztLoadLocal(home / "local.conf"))
        failed("local.conf");
    if (!ztLoadPort(home / "zerotier-one.port"))
        failed("zerotier-one.port");
    if (auto token = ztLoadAuth(home / "authtoken.secret"); !token) {
        failed("authtoken.secret");
        result.error = token.error();
    }
    result.message += "请确认One已正确安装!!!\r\n";
    return result;
}

Outcome ztLoadJson(std::string_view fileName) {
    const fs::path path = platform::savedNetworksPath(fileName);
    // Updates cut short by a crash leave their temporary files behind; nothing else does.
    removeStaleTemporaries(path);
    auto saved = readSavedNetworksFile(path);
    if (!saved)
        return loggedFailure(saved.error());
    if (saved->is_null())
        return {};  // a file holding null has no entries
    for (const auto& [key, value] : saved->items()) {
        // The key is the file's text: no control character of it reaches the terminal.
        printLine(escapedControls(key));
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
    auto content = readWholeFile(path, smallFileLimit);
    if (!content)
        return std::unexpected(content.error());
    return {};
}

Outcome ztLoadLocal(const fs::path& path) {
    auto content = readWholeFile(path, documentFileLimit);
    if (!content) {
        // The service runs without the file; one that is there but unreadable is news.
        if (content.error().kind == ErrorKind::FileNotFound)
            return std::unexpected(content.error());
        return loggedFailure(content.error());
    }
    auto config = decodeLocalConfig(*content);
    if (!config)
        return loggedFailure(
            Error("read " + path.string() + ": " + config.error().text, config.error().kind));
    ztConfig = std::move(*config);
    return {};
}

Outcome ztLoadPort(const fs::path& path) {
    auto content = readWholeFile(path, smallFileLimit);
    if (!content)
        return std::unexpected(content.error());
    auto port = portFrom(path, *content);
    if (!port)
        return std::unexpected(port.error());
    ztCtrlInfo.BaseURL = "http://127.0.0.1:" + *port;
    return {};
}

Outcome ztLoadAuth(const fs::path& path) {
    auto content = tokenFile(path);
    if (content) {
        ztCtrlInfo.setToken(std::move(*content));
        return {};
    }
    // The service keeps its token readable by the administrator only; a desktop user may keep
    // a copy of it where the service's own command-line tool looks for one.
    if (const auto copy = platform::userTokenCopyPath()) {
        if (auto copied = tokenFile(*copy)) {
            ztCtrlInfo.setToken(std::move(*copied));
            return {};
        }
    }
    return std::unexpected(content.error());
}

}  // namespace vorna
