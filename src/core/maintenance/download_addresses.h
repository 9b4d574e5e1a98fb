#pragma once
// The two download servers: the published planet file and the update of the executable.
// Each address is fixed when the program is built; an environment variable of the same name
// (VORNA_PLANET_URL, VORNA_UPDATE_BASE_URL) replaces it for people who run their own servers.
#include <string>
#include <string_view>

namespace vorna {

std::string planetURL();
std::string updateBaseURL();

// updateBaseURL + "/tmp/file/mirel.exe." + version + "_to_Lastest": the file that takes the
// given version to the latest one.
std::string updateAddress(std::string_view baseURL, std::string_view version);

}  // namespace vorna
