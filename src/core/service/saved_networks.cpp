#include "core/service/saved_networks.h"

#include <filesystem>
#include <mutex>
#include <string>

#include "core/json/written_form.h"
#include "core/log/logger.h"
#include "core/service/context.h"
#include "core/service/file_replace.h"
#include "core/service/records_json.h"
#include "core/service/saved_networks_file.h"
#include "platform/platform.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

// Leave (a worker) and forget (the UI thread) may update the file at the same time; each
// read-change-write runs whole before the next begins.
std::mutex savedFileLock;

// The entry "Add" stores: the network's current record, or an empty object when the service
// does not list the network.
nlohmann::json entryFor(std::string_view nwid) {
    nlohmann::json entry = nlohmann::json::object();
    const NetworkList networks = ztCtrlInfo.networks();
    for (const SZtNetwok& network : *networks) {
        if (network.Id != nwid)
            continue;
        entry["id"] = std::string(nwid);
        entry["name"] = network.Name;
        entry["settings"] = encodeNetwork(network);
        break;
    }
    return entry;
}

Outcome logged(Outcome outcome) {
    if (!outcome)
        LogError(outcome.error());
    return outcome;
}

}  // namespace

Outcome ztUpdateJson(std::string_view fileName, std::string_view nwid, std::string_view operation) {
    std::lock_guard guard(savedFileLock);
    const fs::path path = platform::savedNetworksPath(fileName);

    // Two rounds at most: a first run creates the file, and when another instance created it a
    // moment earlier, its content is read and updated instead.
    for (int round = 0;; ++round) {
        std::error_code error;
        const bool missing = fs::symlink_status(path, error).type() == fs::file_type::not_found;
        nlohmann::json saved = nlohmann::json::object();
        if (!missing) {
            auto read = readSavedNetworksFile(path);
            if (!read)
                return logged(std::unexpected(read.error()));
            saved = std::move(*read);
        }

        const std::string key(nwid);
        if (operation == "Add") {
            // A file holding null counts as an object without members.
            if (saved.is_null())
                saved = nlohmann::json::object();
            saved[key] = entryFor(nwid);
        } else if (saved.is_object()) {
            saved.erase(key);
        }

        const std::string encoded = writtenForm(saved);
        LogInfo(encoded);
        if (!missing)
            return logged(replaceFileContent(path, encoded));
        auto created = createFileWithContent(path, encoded);
        if (!created)
            return logged(std::unexpected(created.error()));
        if (*created)
            return {};
        if (round > 0)
            return logged(fail("create " + path.string() + ": another program keeps changing it"));
    }
}

std::optional<std::string> savedNetworkName(std::string_view fileName, std::string_view nwid) {
    // The file is replaced whole by each update, so a read sees one version or the other.
    const auto saved = readSavedNetworksFile(platform::savedNetworksPath(fileName));
    if (!saved || !saved->is_object())
        return std::nullopt;
    const auto entry = saved->find(std::string(nwid));
    if (entry == saved->end() || !entry->is_object())
        return std::nullopt;
    const auto name = entry->find("name");
    if (name == entry->end() || !name->is_string())
        return std::nullopt;
    return name->get<std::string>();
}

}  // namespace vorna
