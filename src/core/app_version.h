#pragma once
// The program's version text: in the console banner, the main window's title and the address
// of the update that takes this build to the latest one.

namespace vorna {

inline constexpr const char* appVersion = "v0.2.2";

}  // namespace vorna
