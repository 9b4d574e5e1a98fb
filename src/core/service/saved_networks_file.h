#pragma once
// The content of the saved-networks file as start-up loading and the updates read it.
#include <filesystem>
#include <nlohmann/json.hpp>

#include "base/error.h"

namespace vorna {

// The file at path as one JSON document: it must exist, be readable and hold one JSON object,
// or null, which stands for an object without members. Nothing is logged here.
Result<nlohmann::json> readSavedNetworksFile(const std::filesystem::path& path);

}  // namespace vorna
