#pragma once
// The three sections of the diagnostic report, each built from one snapshot of the context.
// Lines end with CR LF.
#include <chrono>
#include <string>

namespace vorna {

std::string networkGetInfo();
std::string PeersGetInfo(
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
std::string statusGetInfo();

}  // namespace vorna
