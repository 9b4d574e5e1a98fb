// The process heap on Windows returns large blocks to the system by itself.
#include "platform/platform.h"

namespace vorna::platform {

void keepLargeBuffersOffTheHeap() {}

}  // namespace vorna::platform
