#pragma once
// The client side of the simulator's control request, for people and scripts steering a
// running simulator: zt-sim --home DIR --set-status ID STATUS.
#include <filesystem>
#include <string>

namespace zt_sim {

// Sends the status change to the simulator whose files are in home, through its port and
// token files. Returns the process exit code; prints the answer or the failure.
int sendStatusChange(const std::filesystem::path& home, const std::string& networkId,
                     const std::string& status);

}  // namespace zt_sim
