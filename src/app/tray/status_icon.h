#pragma once
// The tray icon in each look of the service: the program's icon, greyed out while the
// service cannot be reached, otherwise with a small badge in its lower right corner.
#include <QIcon>

#include "core/service/service_summary.h"

namespace vorna {

// Drawn from base at whatever size and scale it is asked for, so it stays sharp in every
// tray. NoNetworkOk: a grey badge; AllOk: a green one; Attention: an orange one with "!".
QIcon statusIcon(const QIcon& base, ServiceLook look);

}  // namespace vorna
