#pragma once
// The program's version text: in the console banner, the main window's title and the address
// of the update that takes this build to the latest one.
#include "core/build_settings.h"

namespace vorna {

inline constexpr const char* appVersion = build::versionText;

}  // namespace vorna
