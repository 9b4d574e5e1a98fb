#pragma once
// The service button of the main window: its text for the service's state. A tap goes by the
// state the button shows (serviceTapFor), never by its text, which depends on the language.
#include <QString>

#include "core/service/service_state.h"

namespace vorna {

// The button's text for state, in the user's language.
QString serviceButtonText(ServiceState state);

}  // namespace vorna
