#pragma once
// A network's status as the windows and the tray show it: in the user's words, and as a coloured
// dot where a glance finds it.
#include <QColor>
#include <QIcon>
#include <QString>
#include <string>

namespace vorna {

// A network status word in the user's words ("ACCESS_DENIED": "等待授权"); an unknown word
// as it is.
QString networkStatusText(const std::string& status);

// Green for OK, orange for a state that needs the user (core/service/service_summary.h's
// needsAttention), grey for one on its way (REQUESTING_CONFIGURATION) or unknown.
QColor networkStateColour(const std::string& status);

// A dot of that colour, for the connected list's buttons.
QIcon networkStateIcon(const std::string& status);

// A grey ring, for the saved list's buttons: a network that is not joined. It takes the dot's
// room, so the ids of both lists stand in one column.
QIcon savedNetworkIcon();

}  // namespace vorna
