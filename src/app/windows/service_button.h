#pragma once
// The service button of the main window: the service's state from the state query, the
// button's text for it, and what a tap on it does. A tap goes by the state the button shows,
// never by its text, which depends on the language.
#include <QString>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace vorna {

enum class ServiceState {
    NotAsked,  // before the first state query
    Unknown,   // the state query failed
    Stopped,
    Running,
};

// The button's new state after one state query, or none when it keeps its state (a pending
// or unknown state value). Logs the query's error, or the pieces of a state value of three
// pieces or more.
std::optional<ServiceState> serviceStateFor(const platform::CommandResult& query);

// The button's text for state, in the user's language.
QString serviceButtonText(ServiceState state);

// What a tap does in state: nothing until the state is known.
struct ServiceTap {
    std::string verb;   // "start" or "stop"
    bool showControls;  // afterwards show (start) or hide (stop) the network controls
};
std::optional<ServiceTap> serviceTapFor(ServiceState state);

}  // namespace vorna
