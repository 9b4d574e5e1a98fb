#pragma once
// The service button of the main window: its text from the state query, and what a tap on it
// does.
#include <optional>
#include <string>

#include "platform/platform.h"

namespace vorna {

inline constexpr const char* kServiceButtonInitialText = " Server[未知] ";
inline constexpr const char* kServiceButtonUnknownText = "Server 状态未知 ";

// The button's new text after one state query, or none when it keeps its text. Logs the
// query's error, or the pieces of a state value of three pieces or more.
std::optional<std::string> serviceButtonTextFor(const platform::CommandResult& query);

// What a tap does for the button's current text.
struct ServiceTap {
    std::string verb;   // "start" or "stop"
    bool showControls;  // afterwards show (start) or hide (stop) the network controls
};
std::optional<ServiceTap> serviceTapFor(const std::string& buttonText);

}  // namespace vorna
