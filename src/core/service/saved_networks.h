#pragma once
// Changes of the saved-networks file: "Add" stores the network's current record, every other
// operation removes its entry. One update at a time; the file is replaced atomically.
#include <string_view>

#include "core/error.h"

namespace vorna {

Outcome ztUpdateJson(std::string_view fileName, std::string_view nwid, std::string_view operation);

}  // namespace vorna
