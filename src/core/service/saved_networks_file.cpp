/*
 * Loads the saved-networks document in stages, each ending the load with its own error: the file
 * must exist, be read within a size limit, parse as one JSON value and have an acceptable
 * top-level kind.
 */
#include "core/service/saved_networks_file.h"

#include <string>
#include <system_error>

#include "core/json/json_parse.h"
#include "core/whole_file.h"

namespace vorna {

namespace fs = std::filesystem;

Result<nlohmann::json> readSavedNetworksFile(const fs::path& path) {
    // Reading never makes up an empty list for a missing file; only an update creates it.
    std::error_code ec;
    if (!fs::exists(fs::status(path, ec))) {
        return fail("stat " + path.string() + ": " +
                        (ec ? ec.message() : std::string("no such file or directory")),
                    ec ? errnoKind(ec.value()) : ErrorKind::FileNotFound);
    }
    auto content = readWholeFile(path, documentFileLimit);
    if (!content)
        return std::unexpected(content.error());
    auto saved = parseWholeJson(*content);
    if (!saved)
        return std::unexpected(saved.error());
    // Null passes too, because ztUpdateJson turns it into an empty object before an "Add".
    if (!saved->is_object() && !saved->is_null()) {
        const std::string kind = jsonKindName(*saved);
        return fail(
            "json: the saved networks are " +
                (saved->is_array() || saved->is_boolean() || saved->is_number() ? "a " + kind
                                                                                : kind) +
                ", not an object",
            ErrorKind::BadAnswer);
    }
    // Dereferencing gives an lvalue, so without the move the whole document would be copied.
    return std::move(*saved);
}

}  // namespace vorna
