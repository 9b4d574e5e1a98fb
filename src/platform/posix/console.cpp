// A POSIX program keeps the standard streams it was started with.
#include "platform/platform.h"

namespace vorna::platform {

void useStarterConsole() {}

}  // namespace vorna::platform
