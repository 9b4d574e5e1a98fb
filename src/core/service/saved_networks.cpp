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
#include "core/whole_file.h"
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

    auto saved = readSavedNetworksFile(path);
    if (!saved)
        return logged(std::unexpected(saved.error()));

    const std::string key(nwid);
    if (operation == "Add") {
        // A file holding null counts as an object without members.
        if (saved->is_null())
            *saved = nlohmann::json::object();
        (*saved)[key] = entryFor(nwid);
    } else if (saved->is_object()) {
        saved->erase(key);
    }

    const std::string encoded = writtenForm(*saved);
    LogInfo(encoded);
    return logged(replaceFileContent(path, encoded));
}

}  // namespace vorna
