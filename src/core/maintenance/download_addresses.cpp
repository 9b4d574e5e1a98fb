/*
 * Picks each server address when it is asked for, from the environment or else from the build
 * settings, and builds an update's address by plain joining.
 */
#include "core/maintenance/download_addresses.h"

#include <cstdlib>

#include "core/build_settings.h"

namespace vorna {

namespace {
std::string fromEnvironmentOr(const char* name, const char* builtIn) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return value != nullptr && *value != '\0' ? std::string(value) : std::string(builtIn);
}
}  // namespace

std::string planetURL() {
    return fromEnvironmentOr("VORNA_PLANET_URL", build::planetURL);
}

std::string updateBaseURL() {
    return fromEnvironmentOr("VORNA_UPDATE_BASE_URL", build::updateBaseURL);
}

std::string updateAddress(std::string_view baseURL, std::string_view version) {
    std::string address(baseURL);
    address += "/tmp/file/mirel.exe.";
    address += version;
    address += "_to_Lastest";
    return address;
}

}  // namespace vorna
