#pragma once
// Changes of the saved-networks file: "Add" stores the network's current record, every other
// operation removes its entry. One update at a time; the file is replaced atomically. A file
// that is not there yet (a first run) is created; one that cannot be read is left untouched.
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorna {

Outcome ztUpdateJson(std::string_view fileName, std::string_view nwid, std::string_view operation);

// The name the saved-networks file holds for nwid at this moment; none when the file cannot be
// read or has no entry for it with a name. Logs nothing.
std::optional<std::string> savedNetworkName(std::string_view fileName, std::string_view nwid);

}  // namespace vorna
