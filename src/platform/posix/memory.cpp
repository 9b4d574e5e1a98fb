// The C library's heap on Linux (glibc).
#include <malloc.h>

#include "platform/platform.h"

namespace vorna::platform {

void keepLargeBuffersOffTheHeap() {
#ifdef __GLIBC__
    // glibc serves a large block from its own mapping, but after such a block is freed it
    // raises that threshold to the block's size (up to 32 MiB), so the next answers and
    // reports of a few MiB each come from the heap and stay resident after they are freed.
    // A fixed threshold keeps every block of 128 KiB or more in a mapping that is returned
    // to the system when it is freed (and turns the raising off).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace vorna::platform
